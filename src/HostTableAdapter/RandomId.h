// Random identifiers of the form XXXX-XXXX-XXXX (capital letters and digits).
// Plain functions of the module, not exported. One seeded flag and one result
// buffer per loaded library, shared without a lock: one caller at a time.
#pragma once

// The runtime's next rand() value r (0 to 32767) as r / 32767.0: from 0 to 1,
// both included. The first call after the library is loaded seeds rand() with
// time(nullptr); no later call seeds it again.
double rand_get01();

// Makes a new identifier and returns the address of the static buffer holding
// it: 14 characters and a NUL, "-" at positions 4 and 9, "A"-"Z" and "0"-"9"
// elsewhere. Every call overwrites the same buffer and returns the same
// address; a caller copies what it wants to keep.
//   GetUUID() -> "Q3ZA-0K7B-MM20", for instance
const char* GetUUID();

// The steps GetUUID is made of, for tests.
namespace RandomId {

// The value rand_get01 gives for the draw r: r / 32767.0.
double UnitFromDraw(int r);

// The character for a value of 0 to 1: the index value * 36, cut toward zero,
// into "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567890". Only the value 1 reaches index
// 36, a second "0". Draws 0, 32766 and 32767 give 'A', '9' and '0'.
char CharacterFor(double unit);

// Writes an identifier into `buffer` (15 bytes, the NUL included), calling
// `draw` once per character, left to right.
void WriteIdentifier(char* buffer, double (*draw)());

}  // namespace RandomId
