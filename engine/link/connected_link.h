// SPDX-License-Identifier: GPL-3.0-or-later
// The AX.25 version 2 connected-mode link the uploader uses: one connection
// at a time from the station callsign to the satellite's BBS callsign, a
// window of up to seven I frames, retransmission from the head of the queue,
// and the three window timers T1 (101, retry), T2 (102, delayed
// acknowledgement) and T3 (103, idle check). It also builds the UI frames of
// the broadcast requests. State lives in Engine::requestState.link.
//
// Control bytes (P/F = 0x10; N(R) bits 5-7; N(S) bits 1-3 of I frames):
//   I  N(R)<<5 | N(S)<<1    RR 0x01   RNR 0x05   REJ 0x09
//   SABM 0x2F  DISC 0x43  UA 0x63  DM 0x0F  FRMR 0x87  UI 0x03
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <corvan/shared/ax25_address.h>

namespace corvan::engine {

struct Engine;
struct ReceivedFrame;

namespace ax25_control {
inline constexpr std::uint8_t kPf = 0x10;
inline constexpr std::uint8_t kRr = 0x01;
inline constexpr std::uint8_t kRnr = 0x05;
inline constexpr std::uint8_t kRej = 0x09;
inline constexpr std::uint8_t kSabm = 0x2F;
inline constexpr std::uint8_t kDisc = 0x43;
inline constexpr std::uint8_t kUa = 0x63;
inline constexpr std::uint8_t kDm = 0x0F;
inline constexpr std::uint8_t kFrmr = 0x87;
inline constexpr std::uint8_t kUi = 0x03;
}  // namespace ax25_control

inline constexpr std::uint8_t kPidNoLayer3 = 0xF0;
// The most of an I frame's information field handed to the uploader.
inline constexpr std::size_t kMaxInformation = 280;

// The shortest T1: a "Retry Time" of a few milliseconds (a 0, or seconds
// written where milliseconds belong) would repeat SABMs as fast as the
// channel takes them.
inline constexpr int kMinRetryTimeMs = 1000;

// TNC set-up: state 0 (with its consequences when a link was up), empty
// queue, MaxFrame (1..7), N2 and the T1 period (at least kMinRetryTimeMs)
// from [Comms m].
void resetLink(Engine& engine);

// SendUIFrame: control 0x03 and pid in front of body, addressed
// `destination` from the station callsign, marked command. 1 sent, -1 when
// the transmit buffer or the sender refused.
int SendUIFrame(Engine& engine, const shared::Ax25Address& destination, std::uint8_t pid,
                std::span<const std::uint8_t> body);

// Connect: SABM (P) to the BBS callsign, T1, state 1.
void Connect(Engine& engine);
// Disconnect: timers stopped; from state 2 straight to 0, else DISC (P),
// T1 and state 2.
void Disconnect(Engine& engine);
// QueueIFramePayload: appends a payload (its first byte the PID 0xF0) and
// sends what the window allows.
void QueueIFramePayload(Engine& engine, std::vector<std::uint8_t> payload);

// OnLinkFrame: a frame from the satellite's call that the dispatch did not
// handle itself. UI frames are request answers; others addressed to the
// station run the state machine.
void OnLinkFrame(Engine& engine, const ReceivedFrame& frame);

// SetLinkState: stores the state. State 0 stops the timers and frees the
// queue; a fall to 0 also closes the upload record. Whenever upload files
// wait, the upload attempt counter becomes 1.
void SetLinkState(Engine& engine, int state);

// Timers 101, 102, 103.
void onLinkTimer(Engine& engine, int timerId);

// SendPending: I frames as the window allows (states 3 and 4, remote not busy).
void SendPending(Engine& engine);

// A supervisory or unnumbered frame: control (with V(R) for RR and REJ),
// address with the marking. Dropped when it cannot be sent.
void sendControlFrame(Engine& engine, std::uint8_t control, shared::CommandResponse marking);

// Timer records: start (or restart) and stop, keeping the running flag.
void startLinkTimer(Engine& engine, int timerId);
void stopLinkTimer(Engine& engine, int timerId);

}  // namespace corvan::engine
