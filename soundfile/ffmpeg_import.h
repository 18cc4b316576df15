#pragma once
// The import's second reader: FFmpeg's libraries (libavformat, libavcodec, libswresample), for
// what libsndfile does not read: AAC and ALAC in MP4 and M4A files, Opus and Vorbis in WebM,
// Matroska and Ogg, WMA, MP3, AC-3, the sound of video files, ... The file is read through the
// program's file services; FFmpeg opens nothing else and logs nothing.
#include <memory>
#include <string>

#include "session/error_codes.h"
#include "session/import_source.h"
#include "soundfile/import_decoder.h"

// Fills source with the file's container and its audio streams that decode (only those whose
// rate and channels the program can take); false when FFmpeg finds none.
bool ExamineWithFfmpeg(const std::string& path, ImportSource& source);

// A decoder of the stream with the container's number streamIndex; nullptr with error set
// (ErrorCode::System, ErrorCode::NoMemory or ErrorCode::CorruptFile) when it cannot be opened.
std::unique_ptr<ImportDecoder> OpenFfmpegDecoder(const std::string& path, int streamIndex, ErrorCode& error);
