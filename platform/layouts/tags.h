#pragma once
// The numbers and names by which WAV and VOC files tell their parts, and the sizes of the
// layouts the program writes, named once for every reader and writer.
#include <cstdint>

// The format tag, the first word of a WAV file's "fmt " chunk.
constexpr uint16_t kWavTagPcm = 0x0001;
constexpr uint16_t kWavTagALaw = 0x0006;
constexpr uint16_t kWavTagMuLaw = 0x0007;
constexpr uint16_t kWavTagOkiAdpcm = 0x0010;
constexpr uint16_t kWavTagImaAdpcm = 0x0011;
constexpr uint16_t kWavTagYamahaAdpcm = 0x0020;

// The header sizes of the program's WAV layouts (where their first sample lies): PCM; A-law,
// µ-law and Yamaha ADPCM; OKI and IMA ADPCM.
constexpr int kWavPcmHeaderBytes = 44;
constexpr int kWavCompressedHeaderBytes = 58;
constexpr int kWavAdpcmHeaderBytes = 60;

// A VOC file starts with this signature (20 bytes) in its 26-byte file header.
constexpr char kVocSignature[] = "Creative Voice File\x1A";
constexpr int kVocSignatureBytes = 20;
constexpr int kVocFileHeaderBytes = 26;
// The program's two VOC layouts: the file header and one sound block (plain), or a type 8
// block before it (extended); their first sample lies here.
constexpr int kVocPlainHeaderBytes = 32;
constexpr int kVocExtendedHeaderBytes = 40;

// VOC block types, the first byte of each block.
constexpr uint8_t kVocBlockTerminator = 0;
constexpr uint8_t kVocBlockSound = 1;
constexpr uint8_t kVocBlockContinuation = 2;
constexpr uint8_t kVocBlockSilence = 3;
constexpr uint8_t kVocBlockExtended = 8;
