#pragma once
// The RAR 2.0 layout shared by the reader, the unpacker and the packer: markers, block types and
// flags, header sizes, the 1 MiB dictionary, the alphabets and the slot tables of the compressed
// stream. All integers in the archive are little-endian; the bit stream is read from the most
// significant bit of each byte.
#include <cstdint>

namespace tovnik::rar {

inline constexpr uint32_t kMarkerSize = 7;
inline constexpr uint8_t kMarker[kMarkerSize] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
inline constexpr uint8_t kAlternateMarker[kMarkerSize] = {'M', 'i', 'r', 'v', 'e', 'x', '!'};

inline constexpr uint32_t kBaseHeaderSize = 7;
inline constexpr uint32_t kMainHeaderSize = 13;
inline constexpr uint32_t kFileHeaderSize = 32;
inline constexpr uint32_t kEndBlockSize = 7;

inline constexpr uint8_t kMarkerType = 0x72;
inline constexpr uint8_t kMainHeaderType = 0x73;
inline constexpr uint8_t kFileHeaderType = 0x74;
inline constexpr uint8_t kSubBlockType = 0x77;
inline constexpr uint8_t kEndBlockType = 0x7B;

// Main header flags.
inline constexpr uint16_t kArchiveSolid = 0x0008;
// Block and file header flags.
inline constexpr uint16_t kLongBlock = 0x8000;  // packSize data bytes follow the header
inline constexpr uint16_t kSolidEntry = 0x0010; // continues the previous entry's dictionary
inline constexpr uint16_t kEnciphered = 0x0004;
inline constexpr uint16_t kUnicodeName = 0x0200; // the name field holds a second, encoded name after a NUL
inline constexpr uint16_t kFileComment = 0x0008; // a comment follows the name inside the file header
inline constexpr uint16_t kDictionaryMask = 0x00E0;
inline constexpr uint16_t kDictionary1MiB = 0x0080;
inline constexpr uint16_t kDirectory = 0x00E0;     // all dictionary bits set
inline constexpr uint16_t kEndBlockFlags = 0x4000; // the end block always has this bit

inline constexpr uint8_t kMethodStored = 0x30;
inline constexpr uint8_t kMethodBest = 0x35;
inline constexpr uint8_t kUnpVersionMin = 13;
inline constexpr uint8_t kUnpVersion = 20;
inline constexpr uint8_t kHostMsDos = 0;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kMaxNameLength = 259;

// Dictionary.
inline constexpr uint32_t kWindowSize = 0x100000;
inline constexpr uint32_t kWindowMask = kWindowSize - 1;

// Alphabets.
inline constexpr uint32_t kLevelSymbols = 19;
inline constexpr uint32_t kMainSymbols = 298;
inline constexpr uint32_t kDistanceSymbols = 48;
inline constexpr uint32_t kRepeatLengthSymbols = 28;
inline constexpr uint32_t kLzTableSize = kMainSymbols + kDistanceSymbols + kRepeatLengthSymbols;
inline constexpr uint32_t kAudioSymbols = 257;
inline constexpr uint32_t kMaxChannels = 4;
inline constexpr uint32_t kMaxTableSize = kAudioSymbols * kMaxChannels;
inline constexpr uint32_t kMaxCodeLength = 15;

// Main-table symbols.
inline constexpr uint32_t kRepeatLastMatch = 256;
inline constexpr uint32_t kRecentDistanceFirst = 257;
inline constexpr uint32_t kShortMatchFirst = 261;
inline constexpr uint32_t kTableSwitch = 269;
inline constexpr uint32_t kLengthSlotFirst = 270;
inline constexpr uint32_t kRecentDistances = 4;
inline constexpr uint32_t kShortMatchSlots = 8;
inline constexpr uint32_t kLengthSlots = 28;
// Audio-table symbol that switches tables.
inline constexpr uint32_t kAudioTableSwitch = 256;

// Code-length symbols.
inline constexpr uint32_t kRepeatPreviousLength = 16; // 2 extra bits, 3..6 times
inline constexpr uint32_t kShortZeroRun = 17;         // 3 extra bits, 3..10 zeros
inline constexpr uint32_t kLongZeroRun = 18;          // 7 extra bits, 11..138 zeros

// Table-set header bits (the first two bits of a table set, then two more in audio mode).
inline constexpr uint32_t kAudioBlockBit = 0x8000;
inline constexpr uint32_t kKeepLengthsBit = 0x4000;

// Matches.
inline constexpr uint32_t kLongMatchMinLength = 3;
inline constexpr uint32_t kRecentMatchMinLength = 2;
inline constexpr uint32_t kShortMatchLength = 2;
inline constexpr uint32_t kMaxMatchLength = 260;
// Distances from which a match is one byte longer than its coded length.
inline constexpr uint32_t kFarDistance = 0x40000;
inline constexpr uint32_t kMiddleDistance = 0x2000;
inline constexpr uint32_t kNearDistance = 0x101; // recent-distance matches only

inline constexpr uint8_t kLengthBase[kLengthSlots] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                                      24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr uint8_t kLengthBits[kLengthSlots] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                      2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
inline constexpr uint32_t kDistanceBase[kDistanceSymbols] = {
    0,      1,      2,      3,      4,      6,      8,      12,     16,     24,     32,     48,
    64,     96,     128,    192,    256,    384,    512,    768,    1024,   1536,   2048,   3072,
    4096,   6144,   8192,   12288,  16384,  24576,  32768,  49152,  65536,  98304,  131072, 196608,
    262144, 327680, 393216, 458752, 524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040};
inline constexpr uint8_t kDistanceBits[kDistanceSymbols] = {
    0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
    11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
inline constexpr uint8_t kShortDistanceBase[kShortMatchSlots] = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr uint8_t kShortDistanceBits[kShortMatchSlots] = {2, 2, 3, 4, 5, 6, 6, 6};

} // namespace tovnik::rar
