/*
 * Routes sound driver operations through a table of function pointers, adapting two of them to the
 * table's signatures, and picks the table afresh at each Driver() call.
 */
#include "audio/driver_calls.h"

#include "soundfile/temp_files.h"

namespace {

int16_t RealSetupPlay(const std::string& path, int32_t start, int32_t end, const SoundFormat& format) {
  return KplSetupPlay(MakePlayRequest(path, start, end, LinkRuleFor(path)), format);
}

int16_t RealMonitorInput(const SoundFormat* format) { return format != nullptr ? KplMonitorInput(*format) : KplStop(); }

const DriverCalls kRealDriver = {RealSetupPlay,    KplSetupRecord, KplStart,      KplStop,
                                 KplGetStatus,     RealMonitorInput, KplReadLevels, KplDeviceNames,
                                 KplChooseDevices};

}  // namespace

const DriverCalls* DriverCallsOverride = nullptr;

// An override must stay alive as long as a reference returned here is used.
const DriverCalls& Driver() { return DriverCallsOverride != nullptr ? *DriverCallsOverride : kRealDriver; }
