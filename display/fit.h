// Hides, repaints, or fits and places the lyric window after what it must show has changed.
#pragma once

void FitWindow();
