#pragma once
// The bevel styles of frames and panels.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
