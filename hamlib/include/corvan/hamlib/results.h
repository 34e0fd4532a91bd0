// SPDX-License-Identifier: GPL-3.0-or-later
/* Results of the hamlib driver beyond the card driver's (0 success, 1 the
 * query answer, 2 bad unit, 11 unsupported): what the daemon behind a device
 * made of a call, in the bus's codes for devices behind a controller. They
 * lie outside the rotor's stall bits (0x1000, 0x2000) and outside Skybus's
 * own results (16, 0x20-0x24). */
#ifndef CORVAN_HAMLIB_RESULTS_H
#define CORVAN_HAMLIB_RESULTS_H

#include <corvan/skybus/skybus.h>

/* The daemon answered "RPRT -n": HAMLIB_REFUSED | n, n cut to 1..253. */
#define HAMLIB_REFUSED SKYBUS_DEVICE_REFUSED
/* The daemon's answer was not what the command asks for. */
#define HAMLIB_GARBLED SKYBUS_DEVICE_GARBLED
/* No daemon answers at the configured host and port (down, refused, timed out). */
#define HAMLIB_DOWN SKYBUS_DEVICE_DOWN

#endif
