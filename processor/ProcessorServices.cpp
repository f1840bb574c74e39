/*
 * Keeps the installed services in three process-wide atomics that start out null. Each pointer is
 * exchanged on its own, not the three as a set, so installation must be finished before a
 * processor reads them.
 */
#include "ProcessorServices.h"

#include <atomic>

namespace
{
std::atomic<juce::AudioProcessorEditor* (*) (TarnelCompressorProcessor&)> editorMaker { nullptr };
std::atomic<std::unique_ptr<ControllerLink> (*) (TarnelCompressorProcessor&)> linkMaker { nullptr };
std::atomic<std::shared_ptr<tnl::upd::UpdateChecker> (*)()> checkerSharer { nullptr };
} // namespace

void installProcessorServices (const ProcessorServices& services) noexcept
{
    editorMaker.store (services.makeEditor);
    linkMaker.store (services.makeLink);
    checkerSharer.store (services.shareUpdateChecker);
}

ProcessorServices installedProcessorServices() noexcept
{
    return { editorMaker.load(), linkMaker.load(), checkerSharer.load() };
}
