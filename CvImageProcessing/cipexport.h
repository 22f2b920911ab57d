// Marks the classes and functions the library exports.
#pragma once

#define CIP_EXPORT __attribute__((visibility("default")))
