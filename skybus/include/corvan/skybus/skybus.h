// SPDX-License-Identifier: GPL-3.0-or-later
/* Skybus: the least library between tracking programs and the installed
 * rotor/radio drivers. It loads a driver library (libkestrel.so or any other
 * with the same entry points) with dlopen, enables it once, and turns each
 * call below into the driver's RotorMessage / RadioMessage.
 *
 * Which driver: [Drivers] "Rotor" and "Radio" of skybus.ini in the config
 * folder (the folder of kestrel.ini), default "kestrel" for both, or
 * SkybusSelectDriver. A value with a '/' is a library path; a plain name N
 * (letters, digits, '.', '_', '-') is found as libN.so beside libskybus.so,
 * then beside the running program, then on the loader's search path.
 *
 * Every call returns a 16-bit result: 0 success, the driver's own result
 * where the driver answers (2 bad unit, 11 unsupported or no radio for a
 * band; the rotor position calls return the driver's status word), or one
 * of the SKYBUS_* codes. Thread-safe.
 *
 * The programs of one user share one instance of a driver: the first to
 * open it hosts it (and keeps it loaded until it ends, so a closed rotor
 * still parks); the others forward their calls to the host over a socket in
 * the runtime folder, and one of them takes over when the host ends. */
#ifndef CORVAN_SKYBUS_SKYBUS_H
#define CORVAN_SKYBUS_SKYBUS_H

#include <stdint.h>

#if defined(__GNUC__)
#define SKYBUS_API __attribute__((visibility("default")))
#else
#define SKYBUS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SKYBUS_OK 0
#define SKYBUS_NOT_AVAILABLE 16 /* radio queries: no radio is open, so no value */
#define SKYBUS_NO_DRIVER 0x20   /* the driver could not be found, loaded or enabled */
#define SKYBUS_BAD_HANDLE 0x21  /* not an open handle of this kind */
#define SKYBUS_BAD_MODE 0x22    /* open mode other than MONITOR or CONTROL */
#define SKYBUS_NO_HANDLES 0x23  /* too many open handles */
#define SKYBUS_BAD_POINTER 0x24 /* a required out-pointer is NULL */

/* Results of drivers whose devices sit behind a controller program (the
 * hamlib driver's daemons): the controller refused the command with error n
 * (SKYBUS_DEVICE_REFUSED | n, n 1..253), answered out of step, or did not
 * answer at all. Unlike the rotor's stall bits these are errors. */
#define SKYBUS_DEVICE_REFUSED 0x0100
#define SKYBUS_DEVICE_GARBLED 0x01FE
#define SKYBUS_DEVICE_DOWN 0x01FF

/* Open modes. MONITOR watches: the driver is enabled but neither tracking
 * nor the radios are started, and closing the handle changes nothing.
 * CONTROL commands: the first control handle sends ROTOR_OPEN / RADIO_OPEN,
 * the last one closed sends ROTOR_CLOSE / RADIO_CLOSE. */
#define SKYBUS_MODE_MONITOR 0
#define SKYBUS_MODE_CONTROL 2

#define SKYBUS_ROTOR 0
#define SKYBUS_RADIO 1

/* Opens the rotor of a driver unit (usually 0); *handle gets a non-zero
 * handle on success and is left alone on failure. reserved1/reserved2: 0. */
SKYBUS_API uint16_t RotorOpen(uint32_t mode, uint32_t reserved1, uint32_t reserved2, uint16_t unit,
                              uint16_t* handle);
SKYBUS_API uint16_t RotorClose(uint16_t handle);
/* Whole degrees; the driver's status word (0x1000 elevation, 0x2000 azimuth stalled). */
SKYBUS_API uint16_t RotorSetPosition(uint16_t handle, uint16_t azimuth, uint16_t elevation,
                                     uint32_t reserved);
SKYBUS_API uint16_t RotorGetPosition(uint16_t handle, uint16_t* azimuth, uint16_t* elevation);

/* Opens the radio side. bands: the band mask of RADIO_OPEN (high byte
 * transmit, low byte receive bands; 0 = the driver's default). A monitor
 * handle ignores it. */
SKYBUS_API uint16_t RadioOpen(uint32_t mode, uint32_t bands, uint32_t reserved, uint16_t unit,
                              uint16_t* handle);
SKYBUS_API uint16_t RadioClose(uint16_t handle);
SKYBUS_API uint16_t RadioSetFrequency(uint16_t handle, uint32_t receiveHz, uint32_t transmitHz,
                                      uint32_t reserved);
/* SKYBUS_NOT_AVAILABLE (outputs untouched) while no control handle of any
 * program holds the radio of that driver unit open. */
SKYBUS_API uint16_t RadioGetFrequency(uint16_t handle, uint32_t* receiveHz, uint32_t* transmitHz);
/* Mode codes: 1 FM, 2 USB, 4 LSB, 8 CW (bit 12 = narrow). */
SKYBUS_API uint16_t RadioSetMode(uint16_t handle, uint32_t receiveMode, uint32_t transmitMode,
                                 uint32_t reserved);
SKYBUS_API uint16_t RadioGetMode(uint16_t handle, uint32_t* receiveMode, uint32_t* transmitMode);

/* 1 while the driver behind an open handle runs on a stand-in for its
 * hardware (the card driver's emulated card), else 0 (also for a handle
 * that is not open). */
SKYBUS_API int SkybusIsEmulated(uint16_t handle);

/* Runs the set-up dialogs (DRV_CONFIGURE) of the rotor's driver and, when
 * it is another one, of the radio's, with owner as their owner window (a
 * QWidget* of the calling Qt application, or NULL). Answers the highest
 * DRV_CONFIGURE result (0 cancelled, 2 changed: takes full effect when the
 * driver next starts), or: */
#define SKYBUS_CONFIGURE_NO_DRIVER (-1) /* a driver could not be loaded (SkybusLastError) */
#define SKYBUS_CONFIGURE_NO_DIALOG (-2) /* the drivers have no set-up dialog */
#define SKYBUS_CONFIGURE_ELSEWHERE (-3) /* another program runs the driver; the dialog opens only there */
SKYBUS_API int32_t SkybusConfigure(void* owner);

/* Chooses the driver of a device (SKYBUS_ROTOR or SKYBUS_RADIO) for the
 * opens that follow, instead of skybus.ini; NULL goes back to the setting. */
SKYBUS_API void SkybusSelectDriver(int device, const char* name);

/* What the driver says of a device (SKYBUS_ROTOR or SKYBUS_RADIO) of a
 * unit, for the messages a program shows: SKYBUS_TEXT_WHERE where it is
 * reached ("127.0.0.1:4533"), SKYBUS_TEXT_WHY why its last call failed
 * ("Connection refused"). Copies at most capacity - 1 bytes (up to 255) and
 * a NUL, answers the full length; 0 when the driver has nothing to say or
 * cannot be loaded. Drivers say it through an optional entry point:
 *   int32_t DeviceText(uint16_t device, uint16_t unit, uint16_t what,
 *                      char* buffer, int32_t capacity);
 * with the same meaning (a driver without it says nothing). */
#define SKYBUS_TEXT_WHERE 0
#define SKYBUS_TEXT_WHY 1
typedef int32_t (*SkybusDeviceTextFn)(uint16_t device, uint16_t unit, uint16_t what, char* buffer,
                                      int32_t capacity);
SKYBUS_API int SkybusDeviceText(int device, uint16_t unit, int what, char* buffer, int capacity);

/* Why the last failed open failed (empty when none); copies at most
 * capacity - 1 bytes and a NUL, answers the full length. */
SKYBUS_API int SkybusLastError(char* buffer, int capacity);

#ifdef __cplusplus
}
#endif

#endif
