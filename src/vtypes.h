// Basic types shared by every module of the engine.
// Everything stored or sent keeps a fixed width; see the fixed-width aliases.
#ifndef VTYPES_H
#define VTYPES_H

#include <cstddef>
#include <cstdint>

typedef int32_t vboolean;   // the engine's boolean: stored in savegames and packets as 32 bits
typedef uint8_t byte;

#ifndef vfalse
enum { vfalse = 0, vtrue = 1 };
#endif

#ifdef __GNUC__
#define VORN_PRINTF(f, a) __attribute__((format(printf, f, a)))
#define VORN_NORETURN __attribute__((noreturn))
#else
#define VORN_PRINTF(f, a)
#define VORN_NORETURN
#endif

#endif
