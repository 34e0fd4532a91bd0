// SPDX-License-Identifier: GPL-3.0-or-later
/* Kestrel: the rotor and radio driver of the Zodezod card, as a shared library
 * (libkestrel.so). Tracking programs (through the bus library) and the driver
 * test programs load it with dlopen and call the entry points below.
 *
 * Message parameters are pointer-sized so that the out-parameters of
 * ROTOR_GETPOS, RADIO_GETFREQ and RADIO_GETMODE can carry a pointer; the
 * numeric parameters use their low 16 or 32 bits as stated per message. */
#ifndef CORVAN_KESTREL_KESTREL_H
#define CORVAN_KESTREL_KESTREL_H

#include <stdint.h>

#if defined(__GNUC__)
#define KESTREL_API __attribute__((visibility("default")))
#else
#define KESTREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Installable-driver messages (DriverProc). */
#define DRV_LOAD 1
#define DRV_ENABLE 2 /* start the rotor loop, program both serial channels; 0 when the card cannot be reached */
#define DRV_OPEN 3
#define DRV_CLOSE 4
#define DRV_DISABLE 5 /* stop the rotor loop, motors off */
#define DRV_FREE 6
#define DRV_CONFIGURE 7 /* lParam1 = owner window; result DRVCNF_RESTART after OK, DRVCNF_CANCEL after Cancel */
#define DRV_QUERYCONFIGURE 8
#define DRV_INSTALL 9
#define DRV_REMOVE 10
/* Driver-defined (DRV_USER + 1): 1 while the enabled driver runs on a
 * stand-in (the emulated card) instead of real hardware, else 0. Drivers
 * that do not know it answer 0. */
#define KESTREL_DRV_QUERYEMULATED 0x4001

#define DRVCNF_CANCEL 0
#define DRVCNF_RESTART 2

/* Results of RotorMessage and RadioMessage. */
#define KESTREL_OK 0
#define KESTREL_QUERY_ANSWER 1
#define KESTREL_BAD_UNIT 2        /* unit other than 0 */
#define KESTREL_UNSUPPORTED 11    /* unknown message, no radio for a band, card not enabled */

/* Rotor messages. */
#define ROTOR_QUERY 1
#define ROTOR_OPEN 2   /* start tracking (250 ms ticks) */
#define ROTOR_CLOSE 3  /* stop tracking, park after ParkTime seconds */
#define ROTOR_SETPOS 4 /* low word of lParam1 = azimuth, of lParam2 = elevation, whole degrees */
#define ROTOR_GETPOS 5 /* lParam1, lParam2 = uint16_t* for azimuth and elevation */

/* Status word of ROTOR_SETPOS and ROTOR_GETPOS. */
#define KESTREL_ELEV_STALLED 0x1000
#define KESTREL_AZIM_STALLED 0x2000

/* Radio messages. */
#define RADIO_QUERY 1
#define RADIO_OPEN 2    /* high word of lParam3 = band mask, 0 meaning 0x0102 */
#define RADIO_CLOSE 3
#define RADIO_SETFREQ 4 /* lParam1 = receive Hz, lParam2 = transmit Hz */
#define RADIO_GETFREQ 5 /* lParam1, lParam2 = uint32_t* for receive and transmit Hz */
#define RADIO_SETMODE 6 /* lParam1 = receive mode, lParam2 = transmit mode */
#define RADIO_GETMODE 7 /* lParam1, lParam2 = uint32_t* for receive and transmit mode */

/* Mode codes (bit 12 = narrow). */
#define KESTREL_MODE_FM 0x0001
#define KESTREL_MODE_NFM 0x1001
#define KESTREL_MODE_USB 0x0002
#define KESTREL_MODE_LSB 0x0004
#define KESTREL_MODE_CW 0x0008
#define KESTREL_MODE_NCW 0x1008

/* Band bits; a band mask carries transmit bands in its high byte and
 * receive bands in its low byte. */
#define KESTREL_BAND_144 0x01
#define KESTREL_BAND_430 0x02
#define KESTREL_BAND_1200 0x04
#define KESTREL_BAND_2400 0x08

/* The installable-driver entry. Unknown messages go to the default driver
 * procedure, which answers 0. */
KESTREL_API int32_t DriverProc(uint32_t dwDriverId, uintptr_t hDriver, uint16_t wMessage,
                               intptr_t lParam1, intptr_t lParam2);

/* Rotor messages; unit must be 0 (else KESTREL_BAD_UNIT). */
KESTREL_API uint16_t RotorMessage(uint16_t wUnit, uint16_t wMsg, uintptr_t lParam1,
                                  uintptr_t lParam2);

/* Radio messages; unit must be 0 (else KESTREL_BAD_UNIT). */
KESTREL_API uint16_t RadioMessage(uint16_t wUnit, uint16_t wMsg, uintptr_t lParam1,
                                  uintptr_t lParam2, uintptr_t lParam3);

/* The rotor loop's timer callback: one tick (A/D conversions, stall check,
 * stop rules). dwUser 1 makes it the park tick. The driver's own timer
 * thread calls it; a caller may call it by hand. */
KESTREL_API void TrackerTick(uint32_t uTimerId, uint32_t uMsg, uintptr_t dwUser, uintptr_t dw1,
                             uintptr_t dw2);

/* The set-up dialog: runs it modally over hDlg (a QWidget* of the calling
 * Qt application, or NULL; the other parameters are not used) and answers
 * as DRV_CONFIGURE does. Outside a Qt widget application, or off its
 * thread, it shows nothing and answers DRVCNF_CANCEL. */
KESTREL_API intptr_t ConfigDlgProc(void* hDlg, uint32_t uMsg, uintptr_t wParam, intptr_t lParam);

/* Library exit procedure: answers 1, does nothing else. */
KESTREL_API int WEP(int nParameter);

/* Types of the entry points, for callers that look them up with dlsym. */
typedef int32_t (*KestrelDriverProcFn)(uint32_t, uintptr_t, uint16_t, intptr_t, intptr_t);
typedef uint16_t (*KestrelRotorMessageFn)(uint16_t, uint16_t, uintptr_t, uintptr_t);
typedef uint16_t (*KestrelRadioMessageFn)(uint16_t, uint16_t, uintptr_t, uintptr_t, uintptr_t);
typedef void (*KestrelTrackerTickFn)(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t);

#ifdef __cplusplus
}
#endif

#endif
