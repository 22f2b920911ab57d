// Feature engage on the instrument: the host over the scan list, the signal configuration, the
// head motor, the stage list and the current image screen, and the entry the automation exports
// and the real-time menu call.
#pragma once
#include <functional>
#include <memory>

#include "PC/realtime/featureengage.h"

class rtImageScreen;

std::unique_ptr<FeatureEngageHost> NewListFeatureHost(rtImageScreen& screen);

// Runs feature engage on the current image screen from a core fiber: the engage status when it
// is not 0, else the feature engage's result (-1 without an image screen).
int DoFeatureEngage();
// What updates every device manager after the set-up (the core's device-manager table).
void SetFeatureEngageDeviceUpdate(std::function<void()> update);
// The wait box's "&Abort": asks the current image screen's feature engage to abort.
void AbortFeatureEngage();
