/*
 * Turns a circuit index into the record of its front-panel traits: a switch fills a
 * default-constructed record, which is returned by value.
 */
#include "CircuitTraits.h"

CircuitTraits circuitTraitsFor (int circuitIndex) noexcept
{
    // Starts with every flag false and a 2000 Hz top, so a case names only the flags it turns on.
    CircuitTraits t;

    switch (circuitIndex)
    {
        case circuitBrovaneDigital:
            t.hasRatio = t.hasAttack = t.hasRelease = t.hasKnee = t.hasAutoRelease = t.hasScLowPass = true;
            t.scHighPassMax = 2000.0;
            break;
        case circuitClassicVCA:
            t.hasRatio = true;
            t.scHighPassMax = 2000.0;
            break;
        case circuitVintageVCA:
            t.hasRatio = t.hasAttack = t.hasRelease = t.hasAutoRelease = true;
            t.scHighPassMax = 500.0;
            break;
        // Both FET indices share one body, so their records compare equal.
        case circuitStudioFET:
        case circuitVintageFET:
            t.hasRatio = t.hasAttack = t.hasRelease = t.hasAllButtonsIn = t.inputCaption = true;
            t.scHighPassMax = 2000.0;
            break;
        case circuitTT2A:
            t.hasOptoMode = t.peakReductionCaption = true;
            t.scHighPassMax = 2000.0;
            break;
        // With circuitVintageVCA, one of the two cases whose range stops at 500 Hz.
        case circuitKV670:
            t.hasTimeConstant = t.hasStereoMode = t.hasLinkedPair = t.hasDcTrims = true;
            t.scHighPassMax = 500.0;
            break;
        case circuitKVEL8:
            t.hasRatio = t.hasAttack = t.hasRelease = t.hasStereoMode = t.hasAudioMode = true;
            t.scHighPassMax = 2000.0;
            break;
        case circuitTT1B:
            t.hasRatio = t.hasAttack = t.hasRelease = t.hasArSelect = true;
            t.scHighPassMax = 2000.0;
            break;
        // An index without a case, such as -1 or 9, keeps the defaults.
        default:
            break;
    }

    return t;
}
