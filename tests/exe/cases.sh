# SPDX-License-Identifier: GPL-2.0-or-later
# The cases of tests/exe/run.sh, one row each (see row() there for the flags). Fixtures in every
# case folder: the files of every kind (kinds.txt: "<file> <kind>"), testcard.scr, sub/card.scr,
# sub/giga.scr, sub.d/pic, "my dir/my card.scr", folder/ (empty), odd.scr (6913 bytes, no kind),
# long.scr (60000 zero bytes), long.bit (a sprite file padded to 60000 bytes), notes.txt,
# readonly.bmp (mode 0444), old.bmp, old.scr, tree/a.scr, tree/deep/b.mc, made/ (empty), café.scr,
# жук.scr, and as root null (a null device).
# Names: @D the case folder (absolute, with a drive on Windows), @R the same from the root,
# @/ the separator, @N the null device.

# -- every kind, converted to the same bytes: the derived name, and three option sets
while read -r file kind; do
  row "$kind $file" 0 -n "$(derived "$file")" -- "$file"
  row "$kind $file -m1fi" 0 -n out.bmp -- -m1fi "$file" out.bmp
  row "$kind $file -m2147483647 -f -sf150" 0 -n out.bmp -- -m2147483647 -f -sf150 "$file" out.bmp
  row "$kind $file -i -s50" 0 -n out.bmp -- -i -s50 "$file" out.bmp
done <"$kinds"
row "test card" 0 -n testcard.bmp -- testcard.scr
row "test card -m1f" 0 -n card.bmp -- -m1f testcard.scr card.bmp
row "test card -sf200" 0 -n card.bmp -- -sf200 testcard.scr card.bmp
row "test card -s333 (odd width)" 0 -n card.bmp -- -s333 testcard.scr card.bmp
row "sprite 6 of a collection, inverted" 0 -n sprite.bmp -- -m6 -i 32-collection.bit sprite.bmp
row "input past the buffer: recognised by extension" 0 -n long.bmp -- long.bit
row ".png name" 0 -n card.png -f png -r long-options -- testcard.scr card.png
row ".PNG name, scaled" 0 -n CARD.PNG -f png -r long-options -- -s200 testcard.scr CARD.PNG
row "--format=gif" 0 -n card.gif -f gif -r format -- --format=gif testcard.scr card.gif

# -- the usage text, with the program name as the system passes it
row "usage: no words" 0 --
row "usage: options only" 0 -- -f -i
row "usage: after a warning" 0 -- -m-1
row "--help" 0 -r long-options -k '^This build cannot ' -- --help
row "--version" 0 -r long-options -- --version

# -- failures: message and exit status
row "cannot open: missing" 1 -- missing.scr
row "cannot open: a wildcard is a name" 1 -- '*.scr'
row "cannot open: a wildcard with an output" 1 -- '*.scr' out.bmp
row "not recognised" 1 -- odd.scr
row "not recognised: text" 1 -- notes.txt
row "not recognised: past the buffer" 1 -- long.scr
row "cannot create: missing folder" 1 -- testcard.scr nodir/out.bmp
row "cannot create: missing folder, separator" 1 -- testcard.scr 'nodir@/out.bmp'
row "cannot create: onto a folder" 1 -- testcard.scr folder
row "warnings, then cannot open" 1 -- -s0 -m-4 missing.scr
row "warning, then converts" 0 -n ok.bmp -- -s99999 testcard.scr ok.bmp
row "unknown long option" 2 -r long-options -- --bogus testcard.scr
row "cannot create: a format zxconv does not write" 1 -- testcard.scr out.jpg
row "cannot create: a format not written, in capitals" 1 -- -s200 testcard.scr OUT.TIFF
row "the input's failure before the output's refusal" 1 -- missing.scr old.scr
row "the input's failure before a format not written" 1 -- odd.scr out.webp
row "a lone - before the input: the output taken as the input, a hint" 1 -- - missing.png
row "an output named as an option word: written, with a warning" 0 -n -f -- testcard.scr -f
row "standard input after --: nothing there" 1 -r long-options -- -- - out.bmp

# -- input = output, and outputs over existing files
row "input = output" 0 -c testcard.scr -- testcard.scr testcard.scr
row "input = output, a folder and a separator" 0 -c sub/card.scr -- 'sub@/card.scr' 'sub@/card.scr'
row "an existing picture file is not replaced" 1 -r operands -- testcard.scr 'sub@/giga.scr'
row "an existing picture file is not replaced, a Hobeta name" 1 -r operands -- testcard.scr '33-card.$c'
row "over an existing BMP" 0 -c old.bmp -- testcard.scr old.bmp

# -- names: separators, drive letters, spaces
row "backslash path in, derived out" 0 -n sub/card.bmp -- 'sub@/card.scr'
row "backslash paths in and out" 0 -n sub/out.bmp -- 'sub@/giga.scr' 'sub@/out.bmp'
row "slash path on any system" 0 -n sub/out.bmp -- sub/giga.scr sub/out.bmp
row "dot in a folder name: the derived name is cut there" 0 -n sub.bmp -- 'sub.d@/pic'
row "drive-letter paths in and out" 0 -n sub/out.bmp -- '@Dsub@/card.scr' '@Dsub@/out.bmp'
row "drive-letter path, derived out" 0 -n sub/card.bmp -- -i '@Dsub@/card.scr'
row "drive-letter path: cannot open" 1 -- '@Dsub@/missing.scr'
row "drive-letter path: cannot create" 1 -- testcard.scr '@Dnodir@/out.bmp'
row "path from the root" 0 -n out.bmp -- '@Rtestcard.scr' '@Rout.bmp'
row "spaces in names, derived out" 0 -n 'my dir/my card.bmp' -- 'my dir@/my card.scr'
row "spaces in names, named out" 0 -n 'my dir/out put.bmp' -- -f 'my dir@/my card.scr' 'my dir@/out put.bmp'
row "spaces: cannot open" 1 -- 'my dir@/no card.scr'
row "a Latin-1 name, derived out" 0 -n café.bmp -- café.scr
row "a Latin-1 name, named out" 0 -n naïve.bmp -- café.scr naïve.bmp
row "a Latin-1 name: cannot open" 1 -r utf-8-names -- crème.scr
row "a Cyrillic name, derived out" 0 -r utf-8-names -n жук.bmp -- жук.scr
row "a Cyrillic name: cannot open" 1 -r utf-8-names -- нет.scr

# -- Windows only: what names mean there
row "windows: names are case-insensitive" 0 -w -n OUT.BMP -- TESTCARD.SCR OUT.BMP
row "windows: a read-only file is refused" 1 -w -m 'Cannot create readonly.bmp' -- testcard.scr readonly.bmp
for bad in 'o?.bmp' 'o*.bmp' 'o|.bmp' 'o<.bmp' 'o".bmp'; do
  row "windows: an invalid output name $bad" 1 -w -m "Cannot create $bad" -- testcard.scr "$bad"
done
row "windows: forward and back slashes mixed" 0 -w -n sub/out.bmp -- 'Z:\'"${work#/}"'/case/sub\card.scr' 'sub/out.bmp'

# -- standard output: the picture as bytes (a BMP holds \n bytes, which text mode would turn
# into \r\n), messages on standard error
row "stdout: the test card" 0 -o -r stdout -- testcard.scr -
row "stdout: bilinear, odd size" 0 -o -x -r stdout -- -sf73 testcard.scr -
row "stdout: every option, 10 pixels wide" 0 -o -x -r stdout -- -m1fi -s4 3-giga.scr -
row "stdout: --format=png" 0 -o -r stdout -r format -f png -- --format=png testcard.scr -
row "stdout: --format=gif" 0 -o -r stdout -r format -f gif -- --format=gif -s4 testcard.scr -
row "stdout: cannot open" 1 -r stdout -- missing.scr -
row "stdout: not recognised" 1 -r stdout -- odd.scr -

# -- outputs that are not files: written, never replaced
row "the null device" 0 -r devices -- testcard.scr @N

# -- several inputs
row "three operands, each beside itself" 0 -r operands -n testcard.bmp -n 3-giga.bmp -n sub/card.bmp \
  -- testcard.scr 3-giga.scr 'sub@/card.scr'
row "three operands, one missing" 1 -r operands -n testcard.bmp -n 3-giga.bmp \
  -- testcard.scr missing.scr 3-giga.scr
row "a folder operand: mirrored beside it" 0 -r out-dir -n sub-bmp/card.bmp -n sub-bmp/giga.bmp -- sub
row "a folder operand by a drive-letter path" 0 -r out-dir -n sub-bmp/card.bmp -n sub-bmp/giga.bmp -- '@Dsub'
row "an empty folder operand: nothing to convert" 0 -r out-dir -- folder
row "--out-dir with files" 0 -r out-dir -n out/testcard.bmp -n out/giga.bmp \
  -- --out-dir=out testcard.scr 'sub@/giga.scr'
row "--out-dir a drive-letter path, created with its parents" 0 -r out-dir \
  -n deep/er/testcard.bmp -n deep/er/giga.bmp -- '--out-dir=@Ddeep@/er' testcard.scr 'sub@/giga.scr'
row "--out-dir with a folder, mirrored" 0 -r out-dir -n out/card.bmp -n out/giga.bmp \
  -- --out-dir=out sub
row "--out-dir with a folder with spaces" 0 -r out-dir -n 'out put/my card.bmp' \
  -- '--out-dir=out put' 'my dir'
row "--out-dir an existing folder, nested input folders" 0 -r out-dir -n made/a.bmp -n made/deep/b.bmp \
  -- --out-dir=made tree
row "--out-dir inside the input folder: not walked" 0 -r out-dir -n tree/deep/a.bmp -- '--out-dir=tree@/deep' tree
row "three operands, one output there already" 0 -r operands -c old.bmp -n testcard.bmp -n 3-giga.bmp \
  -- old.scr testcard.scr 3-giga.scr
row "--out-dir, eight jobs" 0 -r out-dir -r jobs -n out/card.bmp -n out/giga.bmp \
  -- --out-dir=out --jobs=8 sub
row "--out-dir, --format=png" 0 -r out-dir -r format -f png -n out/card.png -n out/giga.png -- --out-dir=out --format=png sub
row "--out-dir: inputs of one base name, each under its whole name" 0 -r out-dir -n out/old.scr.bmp \
  -- --out-dir=out old.scr old.bmp
row "--out-dir that cannot be made: one message" 1 -r out-dir -k '^Cannot create ' \
  -- '--out-dir=notes.txt@/out' testcard.scr 'sub@/giga.scr'
row "--verbose: the files that are no pictures named" 0 -r out-dir -n out/testcard.bmp \
  -- --verbose --out-dir=out testcard.scr notes.txt odd.scr
row "--update: an output newer than its input kept" 0 -r operands -n testcard.bmp -n 3-giga.bmp \
  -- --update --verbose old.scr testcard.scr 3-giga.scr
row "--list: several files, each named" 0 -r long-options -- --list testcard.scr tree

# -- containers (tests/fixtures/containers): disk images and +3DOS files are read by the
# program itself; tapes and snapshots need a library a build may lack
row "TRD disk: the first picture" 0 -r containers -n containers/disk.bmp -- 'containers@/disk.trd'
row "TRD disk: --picture=2" 0 -r containers -n out.bmp -- --picture=2 'containers@/disk.trd' out.bmp
row "TRD disk: --list" 0 -r containers -- --list 'containers@/disk.trd'
row "TRD disk: no picture 9" 1 -r containers -- --picture=9 'containers@/disk.trd' out.bmp
row "SCL disk: --picture=4, inverted" 0 -r containers -n out.bmp -- -i --picture=4 'containers@/disk.scl' out.bmp
row "+3DOS file" 0 -r containers -n out.bmp -- 'containers@/plus3.scr' out.bmp
row "TRD disk with --out-dir: every picture" 0 -r containers -r out-dir \
  -n out/disk.bmp -n out/disk-2.bmp -n out/disk-3.bmp -n out/disk-4.bmp -- --out-dir=out 'containers@/disk.trd'
for f in two.tap two.tzx two.tzx.gz s48.z80 shadow.z80 shadow.z80.bz2 hicolour.z80 normal.szx; do
  row "tape or snapshot $f" 0 -r containers -f tapes -n out.bmp -- "containers@/$f" out.bmp
done
row "tape: --list" 0 -r containers -f tapes -- --list 'containers@/two.tzx'
