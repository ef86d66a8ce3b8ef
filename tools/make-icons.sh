#!/bin/sh
# Draws the three embedded icons with ImageMagick. The PNG files are kept in
# the repository; run this only to redraw them.
set -eu
cd "$(dirname "$0")/../resources/images"
CONVERT=/usr/bin/convert

# Tray and window icon, 16x16: a green ring with an arrow head.
$CONVERT -size 16x16 xc:none \
  -fill none -stroke '#1e8a3c' -strokewidth 2 -draw 'arc 2,2 13,13 -60,250' \
  -fill '#1e8a3c' -stroke none -draw 'polygon 10,0 15,4 9,7' \
  -strip PNG32:Restart16.png

# Monitor page icon, 96x84: a screen with a rising line.
$CONVERT -size 96x84 xc:none \
  -fill '#2b4a6f' -stroke '#1b2f47' -strokewidth 2 -draw 'roundrectangle 6,6 89,62 6,6' \
  -fill '#d8ecff' -stroke none -draw 'rectangle 12,12 83,56' \
  -fill none -stroke '#1e8a3c' -strokewidth 3 -draw 'polyline 16,50 32,38 44,44 60,24 78,18' \
  -fill '#1b2f47' -stroke none -draw 'rectangle 42,62 53,72' -draw 'roundrectangle 26,72 69,78 3,3' \
  -strip PNG32:update.png

# Configuration page icon, 96x84: a gear.
$CONVERT -size 96x84 xc:none -fill '#6b7280' -stroke '#374151' -strokewidth 2 \
  -draw 'rectangle 43,8 53,76' -draw 'rectangle 14,37 82,47' \
  -draw 'affine 0.7071,0.7071,-0.7071,0.7071,48,42 rectangle -5,-34 5,34' \
  -draw 'affine 0.7071,-0.7071,0.7071,0.7071,48,42 rectangle -5,-34 5,34' \
  -draw 'circle 48,42 48,16' \
  -fill '#f3f4f6' -draw 'circle 48,42 48,32' \
  -strip PNG32:config.png
