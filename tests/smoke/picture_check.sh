#!/usr/bin/env bash
# Reads what a screenshot of a client window shows, in canvas coordinates: the window's
# picture is the canvas (1280 wide, CANVAS_HEIGHT tall) scaled to fit and centred, as the
# client letterboxes it. Sourced by the smoke scripts.
#
#   share_above PNG X Y W H LEVEL    the share (0..1) of the canvas rectangle's pixels
#                                    whose grey level is above LEVEL (a percentage)
#   at_least VALUE MIN               true when VALUE >= MIN
#   table_shows PNG WHAT             checks the table screen's content (card faces in the
#                                    hand row, both opponents' plates); prints what fails
CANVAS_HEIGHT=${CANVAS_HEIGHT:-760}

share_above() {
  local png=$1 x=$2 y=$3 w=$4 h=$5 level=$6 size geometry
  size=$(identify -format "%w %h" "$png" 2>/dev/null) || { echo 0; return; }
  geometry=$(echo "$size" | awk -v ch="$CANVAS_HEIGHT" -v x="$x" -v y="$y" -v w="$w" -v h="$h" '{
    s = $1 / 1280; if ($2 / ch < s) s = $2 / ch
    printf "%dx%d+%d+%d", w * s, h * s, ($1 - 1280 * s) / 2 + x * s, ($2 - ch * s) / 2 + y * s }')
  convert "$png" -crop "$geometry" +repage -colorspace Gray -threshold "$level%" -format "%[fx:mean]" info: 2>/dev/null \
    || echo 0
}

at_least() { awk -v v="$1" -v m="$2" 'BEGIN { exit !(v >= m) }'; }

# Card faces are near white: more than a quarter of the hand row is. The plates hold
# their names and counts in white on dark: a little of each corner is bright, where an
# empty table shows only its dark background.
table_shows() {
  local png=$1 what=$2 hand left right ok=0
  hand=$(share_above "$png" 150 625 980 75 82)
  left=$(share_above "$png" 25 12 135 33 55)
  right=$(share_above "$png" 970 12 285 33 55)
  echo "$what: card-face share of the hand row $hand, bright share of the left plate $left, of the right plate $right"
  at_least "$hand" 0.25 || { echo "FAIL: $what shows no card faces in the hand row"; ok=1; }
  at_least "$left" 0.01 || { echo "FAIL: $what shows no left opponent's plate"; ok=1; }
  at_least "$right" 0.01 || { echo "FAIL: $what shows no right opponent's plate"; ok=1; }
  return $ok
}
