#!/bin/sh
# Draws every rasterised frame with its name on a mid-grey page.
#   contact_sheet.sh <frames dir> <output.png>
set -eu
frames=$1
output=$2
montage -background '#808080' -fill white -font Liberation-Sans -pointsize 14 \
    -label '%t' -geometry '180x180>+8+8' -tile 8x \
    "$frames"/*.png -define png:exclude-chunks=date,time "$output"
