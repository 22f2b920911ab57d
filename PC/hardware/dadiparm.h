// Parameters bound to signal-configuration elements.
#pragma once
