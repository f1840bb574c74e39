#!/usr/bin/env bash
# Checks where the plug-in's code lives in a build:
#   check-linkage.sh MODULE PLUGIN_CODE TEST_PROGRAM
# MODULE is the VST3 module's shared object, PLUGIN_CODE the shared library the tests and tools
# link, TEST_PROGRAM one JUCE-side test program. The module is built without modal loops (a
# plug-in runs inside the host's message loop) and exports only what a VST3 module exports (its
# factory, entry and exit functions), so that none of its framework's or its own symbols meets
# a host's; the library, which the tests and tools run their own loops with, has them and
# exports the framework's and the project's code; the test program holds neither copy itself,
# so a process has one message manager and one processor class, not two.
set -euo pipefail
module="$1"
library="$2"
program="$3"

status=0
fail()
{
    echo "check-linkage: $*" >&2
    status=1
}

# Defined symbols of a binary, demangled: all of them, or only the exported ones (-D).
defined() { nm -C --defined-only "$@" 2>/dev/null; }

dispatchLoop="juce::MessageManager::runDispatchLoopUntil(int)"
managerInstance="juce::MessageManager::getInstance()"
processBlock="TarnelCompressorProcessor::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&)"

defined "$module" | grep -F "$dispatchLoop" >/dev/null && fail "the module has modal loops ($dispatchLoop)"
exports="$(nm -D --defined-only "$module" | awk '{ print $NF }' | sort | tr '\n' ' ')"
[ "$exports" = "GetPluginFactory ModuleEntry ModuleExit " ] \
    || fail "the module exports more or less than a VST3 module's entry points: $(echo "$exports" | cut -c1-300)"
for symbol in "$dispatchLoop" "$managerInstance" "$processBlock"; do
    defined -D "$library" | grep -F " T $symbol" >/dev/null || fail "the plug-in code library does not export $symbol"
done
for symbol in "$managerInstance" "$processBlock"; do
    defined "$program" | grep -F "$symbol" >/dev/null && fail "$(basename "$program") holds its own $symbol"
done
[ "$status" -ne 0 ] || echo "check-linkage: the module, the library and $(basename "$program") hold what they should"
exit "$status"
