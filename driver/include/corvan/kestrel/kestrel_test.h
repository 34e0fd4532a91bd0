// SPDX-License-Identifier: GPL-3.0-or-later
/* Test support of libkestrel.so: extra entry points that reach the emulated
 * card inside the loaded driver, for tests and the driver test programs.
 * While the driver runs on the real card they change nothing and answer -1
 * (or 0 bytes). Axis 0 is azimuth, 1 elevation; channel 0 is port A, 1 port B. */
#ifndef CORVAN_KESTREL_KESTREL_TEST_H
#define CORVAN_KESTREL_KESTREL_TEST_H

#include <corvan/kestrel/kestrel.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KESTREL_TEST_AZIMUTH 0
#define KESTREL_TEST_ELEVATION 1

/* 1 when the enabled driver drives the emulated card, 0 when not enabled or on ports. */
KESTREL_API int KestrelTestUsesEmulatedCard(void);

/* The data bytes written to a channel (with the data register selected),
 * oldest first: copies up to capacity bytes and answers how many are recorded. */
KESTREL_API int KestrelTestChannelData(int channel, uint8_t* buffer, int capacity);

/* Forgets the bytes recorded for a channel. */
KESTREL_API void KestrelTestClearChannel(int channel);

/* The emulated rotor's position in A/D steps (0..255), -1 for a bad axis. */
KESTREL_API int KestrelTestRotorRaw(int axis);

/* Moves the emulated rotor (A/D steps, cut to 0..255). */
KESTREL_API void KestrelTestSetRotorRaw(int axis, int raw);

/* Stall switch: a stalled axis does not turn while its direction lines are set. */
KESTREL_API void KestrelTestSetStalled(int axis, int stalled);

/* The control latch last written to the card, -1 when not emulated. */
KESTREL_API int KestrelTestLatch(void);

#ifdef __cplusplus
}
#endif

#endif
