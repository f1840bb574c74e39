#pragma once

// "update.json": the times of the last successful release query and of the last attempt, and
// the latest version the release service reported. Multi-line JSON, CR LF line ends, UTF-8.

#include <juce_core/juce_core.h>

namespace tnl::upd
{

struct UpdateStateRecord
{
    juce::int64 lastCheck = 0;   // ms since 1970
    juce::int64 lastAttempt = 0; // ms since 1970
    juce::String latest;         // a valid version or empty
};

// A time stamp from the file: a whole number from 0 to 2^53, anything else reads 0.
juce::int64 readTimeStamp (const juce::var& value);

// Reads the record; false (record untouched) when the file is missing, not a regular file,
// larger than 64 KiB, not UTF-8 text, nested deeper than 32 levels or not a JSON object. A "latest" that is not a valid version
// is left empty.
bool readUpdateStateFile (const juce::File& file, UpdateStateRecord& record);

// The file's text for a record, members in their fixed order, CR LF line ends.
juce::String updateStateFileText (const UpdateStateRecord& record);

// Writes the record through a hidden temporary file in the same folder that then replaces the
// target (creating the folder first); false when anything failed.
bool writeUpdateStateFile (const juce::File& file, const UpdateStateRecord& record);

} // namespace tnl::upd
