#pragma once

// The plug-in assembled: the processor with the editor window and the controller bridge built
// on it, and the process-wide update checker shared into it. Installs them as the services of
// every processor made afterwards (idempotent).
void installPluginServices() noexcept;
