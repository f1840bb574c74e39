#include "CircuitFactory.h"

#include "circuits/BrovaneDigital/BrovaneDigital.h"
#include "circuits/ClassicVCA/ClassicVCA.h"
#include "circuits/KV670/KV670.h"
#include "circuits/KVEL8/KVEL8.h"
#include "circuits/TT1B/TT1B.h"
#include "circuits/TT2A/TT2A.h"
#include "circuits/VintageVCA/VintageVCA.h"
#include "circuits/fet/StudioFET.h"
#include "circuits/fet/VintageFET.h"

#include <array>

namespace
{
template <typename Model>
std::unique_ptr<ICompressorCircuit> make()
{
    return std::make_unique<Model>();
}

using Maker = std::unique_ptr<ICompressorCircuit> (*)();

// In registry order: entry i builds the class that the registry's row i names.
// clang-format off
constexpr std::array<Maker, numCircuits> makers {
    make<BrovaneDigital>,
    make<ClassicVCA>,
    make<VintageVCA>,
    make<StudioFET>,
    make<VintageFET>,
    make<TT2A>,
    make<KV670>,
    make<KVEL8>,
    make<TT1B>,
};
// clang-format on
} // namespace

std::unique_ptr<ICompressorCircuit> createCircuit (int index)
{
    return makers[(size_t) clampCircuitIndex (index)]();
}
