// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/tnc_types.h"

namespace corvan::engine {

std::string_view tncName(int type) {
  switch (type) {
    case kTncTnc2: return "TNC-2";
    case kTncPk232: return "PK-232";
    case kTncDsp12: return "DSP-12";
    case kTncDsp2232: return "DSP-2232";
    case kTncFirmware: return "TheFirmWare";
    case kTncKpc9612: return "KPC-9612";
    case kTncPk900: return "PK-900";
    case kTncKissOnly: return "KISS";
    default: return "TNC-2";
  }
}

std::string_view tncKissEntry(int type) {
  switch (type) {
    case kTncPk232: return "hb 9600\rxon $00\rxoff $00\rstart $00\rstop $00\rdcd on\r";
    case kTncFirmware: return "\x11\x18\x1B";
    case kTncKpc9612: return "\rin terminal\rmaxusers 0/1\rmydrop 1/0\rin kiss\rreset\r";
    case kTncPk900:
      return "modem /9\rhbaud /9600\rradio 0/2\rxon $00\rxoff $00\rstart $00\rstop $00\rdcd on\rkiss $03\r";
    case kTncKissOnly: return {};
    default: return "\rkiss on\rrestart\r";
  }
}

}  // namespace corvan::engine
