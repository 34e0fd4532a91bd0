/* Results of the hamlib driver beyond the card driver's (0 success, 1 the
 * query answer, 2 bad unit, 11 unsupported): what the daemon behind a device
 * made of a call. They lie outside the rotor's stall bits (0x1000, 0x2000)
 * and outside Skybus's own results (16, 0x20-0x24). */
#ifndef CORVAN_HAMLIB_RESULTS_H
#define CORVAN_HAMLIB_RESULTS_H

/* The daemon answered "RPRT -n": HAMLIB_REFUSED | n, n cut to 1..253. */
#define HAMLIB_REFUSED 0x0100
/* The daemon's answer was not what the command asks for. */
#define HAMLIB_GARBLED 0x01FE
/* No daemon answers at the configured host and port (down, refused, timed out). */
#define HAMLIB_DOWN 0x01FF

#endif
