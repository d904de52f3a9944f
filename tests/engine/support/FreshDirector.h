#pragma once

// Starts a test on a clean director with a 640 x 1136 pixel view designed 320 x 480 points.
void resetDirectorWithView();
