// Circuit-switch level compensation: the FET term, absorption into makeup and output gain,
// the quiet-input gate, and the hold that the audio thread keeps until the switch lands.
#include "StateTestSupport.h"

#include "processor/dsp/CircuitRegistry.h"
#include "processor/slot/CompressorSlot.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// The bit positions are the same numbers the tests pass to getSmoothedValue, where 3 reads the
// makeup gain and 9 the output gain.
constexpr uint32_t heldBits = (1u << 3) | (1u << 9); // makeupGain, outputGain

class Compensation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.prepareToPlay (48000.0, 512);
        // The FET term applies only while the legacy level is off, so the fixture turns it off
        // explicitly.
        p.setFetLegacyLevel (false);
        p.pushLevelCompensation();
    }

    // Runs n blocks of 512 samples of a constant-amplitude noise (0 for silence).
    void run (int blocks, float amplitude = 0.0f)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        // The buffer is filled afresh for each block, since processBlock overwrites it with its
        // output.
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
            p.processBlock (buffer, midi);
        }
    }

    // Selects a circuit on slot 1 and lets the audio thread apply it.
    void selectCircuit (int circuit)
    {
        // Setting the parameter alone does not switch the slot; the change takes effect in the
        // next processed block, here a silent one.
        set (p, "circuitType", (float) circuit);
        run (1);
    }

    TarnelCompressorProcessor p;
    // A fixed seed makes the noise the same on every run.
    juce::Random random { 5 };
};
} // namespace

// For the two FET circuits the term is -30 minus the threshold, so -40 gives +10, -30 gives 0 and
// 0 gives -30. For the other circuits it is 0 at each of these thresholds.
TEST (LevelCompensationTerms, FetThresholdTerm)
{
    for (int c = 0; c < numCircuits; ++c)
    {
        const bool fet = c == circuitStudioFET || c == circuitVintageFET;
        EXPECT_DOUBLE_EQ (TarnelCompressorProcessor::fetThresholdTerm (-40.0, c), fet ? 10.0 : 0.0) << c;
        EXPECT_DOUBLE_EQ (TarnelCompressorProcessor::fetThresholdTerm (-30.0, c), 0.0) << c;
        EXPECT_DOUBLE_EQ (TarnelCompressorProcessor::fetThresholdTerm (0.0, c), fet ? -30.0 : 0.0) << c;
    }
}

TEST (LevelCompensationTerms, DeltaGoesToMakeupFirstThenOutput)
{
    struct Case
    {
        const char* name;
        float makeup, output;
        bool outComp;
        double delta;
        float makeupAfter, outputAfter;
        double outputPart, total;
    };
    // Makeup takes what fits between -20 and 50 and the output gain takes the rest up to its own
    // limit. From 48, a delta of 5 puts 2 into makeup and 3 into output. When both are nearly full
    // the returned total shrinks to what was absorbed, here 1 of 4. With outComp on, makeup is
    // left out. In the first case the parameter lands on 3.1, yet the total stays 3.14 and the
    // small remainder is not passed on to the output.
    const Case cases[] = {
        { "fits into makeup", 0.0f, 0.0f, false, 3.14, 3.1f, 0.0f, 0.0, 3.14 },
        { "makeup full", 48.0f, 0.0f, false, 5.0, 50.0f, 3.0f, 3.0, 5.0 },
        { "output compensates", 6.0f, -1.0f, true, 4.0, 6.0f, 3.0f, 4.0, 4.0 },
        { "negative", 0.0f, 0.0f, false, -25.0, -20.0f, -5.0f, -5.0, -25.0 },
        { "more than both take", 50.0f, 49.0f, false, 4.0, 50.0f, 50.0f, 1.0, 1.0 },
        { "nothing", 3.0f, 2.0f, false, 0.0, 3.0f, 2.0f, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TarnelCompressorProcessor p;
        set (p, "makeupGain_s3", c.makeup);
        set (p, "outputGain_s3", c.output);
        set (p, "outComp_s3", c.outComp ? 1.0f : 0.0f);

        // Starts at a value no case expects, so a call that fails to write the output part is
        // noticed.
        double outputPart = -99.0;
        // Slot indices count from 0 while the id suffixes count from 1, so index 2 is the slot
        // named _s3.
        const double total = p.applyLevelDelta (2, c.delta, &outputPart);

        EXPECT_NEAR (get (p, "makeupGain_s3"), c.makeupAfter, 1e-4);
        EXPECT_NEAR (get (p, "outputGain_s3"), c.outputAfter, 1e-4);
        EXPECT_NEAR (outputPart, c.outputPart, 1e-5);
        EXPECT_NEAR (total, c.total, 1e-5);
    }
}

// Choosing the circuit already in use must leave no trace: parameters unchanged, no hold set, and
// the empty transaction not stored as an undo step.
TEST_F (Compensation, SameCircuitChangesNothing)
{
    selectCircuit (circuitStudioFET);
    set (p, "threshold", -40.0f);
    const auto before = normalisedValues (p);

    p.beginUndoTransaction();
    p.setCircuitWithCompensation (0, circuitStudioFET);
    p.endUndoTransaction();

    EXPECT_EQ (normalisedValues (p), before);
    EXPECT_EQ (p.getNumUndoSteps(), 0);
    EXPECT_EQ (p.getSlot (0).holdMask.load(), 0u);
}

TEST_F (Compensation, QuietInputLeavesOnlyTheFetTerm)
{
    // No audio yet: the slot's level is far below the gate, so the estimate itself is 0.
    selectCircuit (circuitStudioFET);
    set (p, "threshold", -40.0f);

    p.setCircuitWithCompensation (0, circuitBrovaneDigital);
    // Leaving a FET circuit at a threshold of -40 loses its term of 10 dB and the new circuit has
    // none, so the whole difference is +10 and fits into makeup.
    EXPECT_NEAR (get (p, "makeupGain"), 10.0f, 1e-4);
    EXPECT_EQ (get (p, "outputGain"), 0.0f);
    EXPECT_EQ (p.getSlot (0).holdMask.load(), heldBits);
    // The pending value mirrors only the part that went to the output gain, which is nothing here,
    // although the hold itself is set.
    EXPECT_EQ (p.getSlot (0).pendingOldPathDb.load(), 0.0f);

    // With the legacy FET level nothing remains to compensate.
    TarnelCompressorProcessor legacy;
    legacy.prepareToPlay (48000.0, 512);
    legacy.setFetLegacyLevel (true);
    set (legacy, "circuitType_s2", (float) circuitStudioFET);
    set (legacy, "threshold_s2", -40.0f);
    legacy.setCircuitWithCompensation (1, circuitBrovaneDigital);
    EXPECT_EQ (get (legacy, "makeupGain_s2"), 0.0f);
    EXPECT_EQ (legacy.getSlot (1).holdMask.load(), 0u);

    // Between two circuits without the FET term a quiet input gives nothing at all.
    selectCircuit (circuitClassicVCA);
    const auto before = normalisedValues (p);
    // Cleared by hand so that the 0 expected below can only mean that this call set no hold.
    p.getSlot (0).holdMask.store (0);
    p.setCircuitWithCompensation (0, circuitTT1B);
    EXPECT_EQ (normalisedValues (p), before);
    EXPECT_EQ (p.getSlot (0).holdMask.load(), 0u);
}

TEST_F (Compensation, GateOpensAboveMinus70Decibels)
{
    selectCircuit (circuitClassicVCA);
    set (p, "threshold", -40.0f);
    set (p, "ratio", 10.0f);

    // 200 blocks are 102400 samples, a little over two seconds at 48 kHz, so the slot's level
    // statistics have time to follow the new input level.
    run (200, 0.0001f); // about -83 dBFS mean square: gated
    p.setCircuitWithCompensation (0, circuitKV670);
    EXPECT_EQ (get (p, "makeupGain"), 0.0f);

    run (200, 0.5f); // loud and compressed: the two circuits' levels differ
    // Read just before the call with no block in between, so that both work from the same
    // statistics.
    const double expected = p.getSlot (0).estimateSwitchDelta (circuitKV670);
    ASSERT_GT (std::abs (expected), 0.05);
    p.setCircuitWithCompensation (0, circuitKV670);
    // The parameter moves in steps of 0.1, so rounding may shift it by up to 0.05; the extra 0.001
    // is for float error.
    EXPECT_NEAR (get (p, "makeupGain"), juce::jlimit (-20.0, 50.0, expected), 0.051);
    EXPECT_EQ (p.getSlot (0).holdMask.load(), heldBits);
}

TEST_F (Compensation, HoldIsReleasedByTheCircuitChange)
{
    selectCircuit (circuitStudioFET);
    set (p, "threshold", -35.0f);
    set (p, "makeupGain", 48.0f);
    // The smoothed makeup has to arrive before the hold begins, or a value standing near 48 later
    // would not show whether it was held or still gliding.
    run (40); // let the makeup settle onto 48
    ASSERT_NEAR (p.getSmoothedValue (0, 3), 48.0, 1e-3);

    p.setCircuitWithCompensation (0, circuitBrovaneDigital); // +5 dB: 2 to makeup, 3 to output
    EXPECT_NEAR (get (p, "makeupGain"), 50.0f, 1e-4);
    EXPECT_NEAR (get (p, "outputGain"), 3.0f, 1e-4);
    // This is the negative of the 3 dB given to the output gain; the 2 dB in makeup are not part
    // of it.
    EXPECT_NEAR (p.getSlot (0).pendingOldPathDb.load(), -3.0f, 1e-5);

    run (4);
    // The parameters already read 50 and 3. The hold keeps the smoothed values at the old gains,
    // so the level does not move before the circuit does.
    EXPECT_NEAR (p.getSmoothedValue (0, 3), 48.0, 1e-9); // held
    EXPECT_NEAR (p.getSmoothedValue (0, 9), 0.0, 1e-9);

    set (p, "circuitType", (float) circuitBrovaneDigital);
    run (1);
    EXPECT_EQ (p.getSlot (0).getCurrentIndex(), circuitBrovaneDigital);
    EXPECT_EQ (p.getSlot (0).holdMask.load(), 0u);
    // One block is enough for both gains to arrive, which tells the jump at the switch from the
    // glide seen when a hold lapses.
    EXPECT_NEAR (p.getSmoothedValue (0, 3), 50.0, 1e-4); // jumped with the switch
    EXPECT_NEAR (p.getSmoothedValue (0, 9), 3.0, 1e-4);
    EXPECT_EQ (p.getSlot (0).pendingOldPathDb.load(), 0.0f);
}

TEST_F (Compensation, HoldLapsesWhenNoCircuitChangeFollows)
{
    selectCircuit (circuitVintageFET);
    set (p, "threshold", -40.0f);
    run (2);

    p.setCircuitWithCompensation (0, circuitTT2A);
    ASSERT_NEAR (get (p, "makeupGain"), 10.0f, 1e-4);

    // 16 blocks of 512 are exactly 8192 samples, and the hold must survive that boundary; the two
    // blocks after it reach 9216.
    run (16); // 8192 samples: still held
    EXPECT_EQ (p.getSmoothedValue (0, 3), 0.0);
    EXPECT_EQ (p.getSlot (0).holdMask.load(), heldBits);

    run (2); // past 8192 samples the gains glide again
    EXPECT_EQ (p.getSlot (0).holdMask.load(), 0u);
    // Strictly between the old 0 and the target 10: without a circuit change the released gain
    // must glide and not jump.
    EXPECT_GT (p.getSmoothedValue (0, 3), 0.5);
    EXPECT_LT (p.getSmoothedValue (0, 3), 10.0);
    run (100);
    EXPECT_NEAR (p.getSmoothedValue (0, 3), 10.0, 1e-3);
    EXPECT_EQ (p.getSlot (0).getCurrentIndex(), circuitVintageFET);
}

TEST_F (Compensation, EditorCircuitChangeIsOneUndoStep)
{
    selectCircuit (circuitStudioFET);
    set (p, "threshold", -40.0f);
    set (p, "outComp", 1.0f);

    auto& circuitType = param (p, "circuitType");
    p.beginUndoTransaction();
    // The compensation comes before the circuit change so that the hold is in place when the audio
    // thread sees the new circuit. Both sit in one transaction, which lets a single undo take back
    // gain and circuit together.
    p.setCircuitWithCompensation (0, circuitBrovaneDigital);
    circuitType.beginChangeGesture();
    // setValueNotifyingHost expects a normalised value from 0 to 1, so the circuit index is
    // divided by 8, the top of its range.
    circuitType.setValueNotifyingHost ((float) circuitBrovaneDigital / 8.0f);
    circuitType.endChangeGesture();
    p.endUndoTransaction();

    EXPECT_EQ (p.getNumUndoSteps(), 1);
    EXPECT_EQ (get (p, "makeupGain"), 0.0f); // outComp on: all of it goes to the output
    EXPECT_NEAR (get (p, "outputGain"), 10.0f, 1e-4);
    EXPECT_NEAR (p.getSlot (0).pendingOldPathDb.load(), -10.0f, 1e-5);

    p.undo();
    EXPECT_EQ (get (p, "outputGain"), 0.0f);
    EXPECT_EQ (get (p, "circuitType"), (float) circuitStudioFET);
}
