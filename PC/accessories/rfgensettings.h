// The HF settings of the scan list applied to the RF generator. Each application talks to the
// generator over several yielding exchanges; a second fiber that wants the generator meanwhile
// waits until the first has finished, so their commands never interleave.
#pragma once

// Sends "HF freq.", "HF power" and "HF RF" in that order; a refused step is logged with the
// generator's error text and does not stop the later ones. Nothing without a generator.
void ApplyHFGenerator();
// The call-back of "HF AM": sends the modulation state.
void HFAmChanged();
