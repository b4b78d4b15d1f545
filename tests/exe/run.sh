#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# End-to-end cases for a built zxconv executable, read from one table (tests/exe/cases.sh).
#
#   run.sh [options] <target>
#     --wrap "<command>"     run the target through a command, e.g. --wrap wine
#     --windows              the target is a Windows program: names in the table are given in
#                            Windows form (Z:\..., backslashes, NUL), and its messages must end
#                            their lines in \r\n (text mode), which are compared as \n
#     --reference <exe>      a native executable run on the same case first: the target's
#                            messages, exit status, standard output and every file it leaves must
#                            equal the reference's, byte for byte
#     --program-name <name>  the program name the target prints in its usage text (default: the
#                            target's file name; the reference's is its file name)
#     --make-seeds <exe>     the native make_seeds, to write the fixture files of every kind
#                            (default: beside the reference, or beside the target)
#     --every-format         the target has every output format and reads tapes and snapshots:
#                            a row that a build may refuse for want of a library (-f) must
#                            convert, and a refusal fails
#     --only <regex>         run only the cases whose names match
#     --skip <regex>         leave out the cases whose names match (listed as skipped)
#     --keep <dir>           work in <dir> and leave it there (default: a temporary folder)
#
# Each case starts from a fresh copy of the fixtures, so a case sees only what it does itself.
# Without --reference a case checks what the table says of it (exit status, the files it must
# create or change, all other files untouched, nothing else left behind); with one, it also
# checks that the target does exactly what the reference does. Cases that need a feature the
# program does not have yet (features are probed on the reference, else on the target) are
# listed as waiting, not run. Exit status: 0 when every case run passed, 1 otherwise.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

wrap=()
windows=0
reference=""
program_name=""
make_seeds=""
only=""
skip=""
keep=""
every_format=0
while [ $# -gt 0 ]; do
  case "$1" in
    --wrap) read -r -a wrap <<<"$2"; shift 2 ;;
    --windows) windows=1; shift ;;
    --reference) reference=$2; shift 2 ;;
    --program-name) program_name=$2; shift 2 ;;
    --make-seeds) make_seeds=$2; shift 2 ;;
    --every-format) every_format=1; shift ;;
    --only) only=$2; shift 2 ;;
    --skip) skip=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ]; then
  sed -n '2,21s/^# \{0,1\}//p' "$0" >&2
  exit 2
fi
absolute() { (cd "$(dirname "$1")" && printf '%s/%s' "$(pwd)" "$(basename "$1")"); }
target=$(absolute "$1")
[ -n "$reference" ] && reference=$(absolute "$reference")
[ -n "$program_name" ] || program_name=$(basename "$target")
if [ -z "$make_seeds" ]; then
  make_seeds="$(dirname "${reference:-$target}")/make_seeds"
fi
for f in "$target" "$make_seeds" ${reference:+"$reference"}; do
  [ -f "$f" ] || { echo "run.sh: $f is not there" >&2; exit 2; }
done

if [ -n "$keep" ]; then
  mkdir -p "$keep" && work=$(cd "$keep" && pwd)
  # Emptied only when it is empty or was made by an earlier run (never another folder).
  if [ -n "$(ls -A "$work")" ] && [ ! -e "$work/.zxconv-exe" ]; then
    echo "run.sh: --keep $keep: not empty and not made by run.sh" >&2
    exit 2
  fi
  rm -rf "${work:?}"/*
  touch "$work/.zxconv-exe"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/zxconv-exe.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
fixtures=$work/fixtures

# ---- fixtures: every kind (make_seeds), the shipped test card, and files for the naming and
# failure cases.
mkdir -p "$fixtures"
"$make_seeds" files "$fixtures" || { echo "run.sh: make_seeds failed" >&2; exit 2; }
mv "$fixtures/kinds.txt" "$work/kinds.txt"
cp "$source_dir/samples/testcard.scr" "$fixtures/"
card=$fixtures/testcard.scr
mkdir -p "$fixtures/folder" "$fixtures/sub" "$fixtures/sub.d" "$fixtures/my dir"
cp "$card" "$fixtures/sub/card.scr"
cp "$card" "$fixtures/sub.d/pic"
cp "$card" "$fixtures/my dir/my card.scr"
cp "$fixtures/3-giga.scr" "$fixtures/sub/giga.scr"
mkdir -p "$fixtures/tree/deep" "$fixtures/made"
cp "$card" "$fixtures/tree/a.scr"
cp "$fixtures/9-multi.mc" "$fixtures/tree/deep/b.mc"
cp "$card" "$fixtures/old.scr"
cp "$card" "$fixtures/café.scr"
cp "$card" "$fixtures/жук.scr"
head -c 6913 /dev/zero >"$fixtures/odd.scr"                             # no kind has 6913 bytes
head -c 60000 /dev/zero >"$fixtures/long.scr"                           # past the input buffer
{ cat "$fixtures/32-collection.bit"; head -c 43616 /dev/zero; } >"$fixtures/long.bit"
printf 'not a picture\n' >"$fixtures/notes.txt"
cp "$card" "$fixtures/readonly.bmp" && chmod 0444 "$fixtures/readonly.bmp"
head -c 1000 /dev/zero >"$fixtures/old.bmp"
# The null device for the cases: as root a private one, so that a faulty writer could not replace
# the system's own.
null_device=/dev/null
[ "$(id -u)" = 0 ] && mknod "$fixtures/null" c 1 3 2>/dev/null && null_device=null
# Tapes, snapshots and disk images, where the tree has them.
if [ -d "$source_dir/tests/fixtures/containers" ]; then
  mkdir -p "$fixtures/containers"
  find "$source_dir/tests/fixtures/containers" -maxdepth 1 -type f ! -name '*.sh' ! -name '*.cpp' \
    -exec cp {} "$fixtures/containers/" \;
fi
# The tapes that are run on the machine.
if [ -d "$source_dir/tests/fixtures/loading" ]; then
  mkdir -p "$fixtures/loading"
  cp "$source_dir"/tests/fixtures/loading/*.tap "$source_dir"/tests/fixtures/loading/*.tzx "$fixtures/loading/"
fi

# ---- running one side of a case
# Names in the table: @D is the case folder as an absolute name with a final separator, @R the same
# from the root without a drive, @/ the separator, @N the null device; in the native form, or in
# the Windows form for a --windows target (Wine maps drive Z: to /).
expand() {  # expand <windows 0|1> <folder> <word>: prints the word in that form
  local win=$1 dir=$2 word=$3 d r s n
  if [ "$win" = 1 ]; then
    r=${dir//\//\\}\\; d="Z:$r"; s='\'; n=NUL
  else
    d=$dir/; r=$dir/; s=/; n=$null_device
  fi
  word=${word//@D/$d}; word=${word//@R/$r}; word=${word//@\//$s}; word=${word//@N/$n}
  printf '%s' "$word"
}

# text_of <file>: sets $text to the whole file, final line ends included.
text_of() {
  text=$(cat "$1"; printf x)
  text=${text%x}
}

tree_of() {  # every entry below a folder, with its kind, in byte order
  (cd "$1" && find . -mindepth 1 \( -type d -printf 'd %P\n' \) -o \( -type f -printf 'f %P\n' \) \
     -o -printf '? %P\n' | LC_ALL=C sort)
}

is_bmp() {  # a BMP file whose header gives its length
  local head size
  head=$(od -An -tu1 -N2 "$1" | tr -s ' ')
  [ "$head" = " 66 77" ] || return 1
  size=$(od -An -tu4 -j2 -N4 "$1" | tr -d ' ')
  [ "$size" = "$(stat -c %s "$1")" ]
}

is_png() { [ "$(od -An -tx1 -N8 "$1" | tr -d ' ')" = 89504e470d0a1a0a ]; }
is_gif() { [ "$(head -c 3 "$1")" = GIF ]; }

# run_side <side> <windows> <exe> <wrapper words...> -- <table words...>: runs the case in
# $work/case (a fresh copy of the fixtures) and leaves $work/<side>.{out,err,rc}, the words as
# expanded in the array <side>_args and the folder as $work/<side>.tree.
run_side() {
  local side=$1 win=$2 exe=$3; shift 3
  local w=()
  while [ "$1" != -- ]; do w+=("$1"); shift; done
  shift
  rm -rf "$work/case" "$work/$side.tree"
  cp -a "$fixtures" "$work/case"
  local -n args=${side}_args
  args=()
  local a
  for a in "$@"; do args+=("$(expand "$win" "$work/case" "$a")"); done
  # A run that hangs is cut after a minute (exit status 124).
  (cd "$work/case" && timeout -k 5 60 "${w[@]}" "$exe" "${args[@]}" </dev/null 2>"$work/$side.err" |
     cat >"$work/$side.out"; echo "${PIPESTATUS[0]}" >"$work/$side.rc")
  mv "$work/case" "$work/$side.tree"
}

# windows_text <file>: a Windows program's text must end every line in \r\n; sets $text to it
# with \n line ends, or fails when a line ends in a bare \n.
windows_text() {
  text_of "$1"
  local bare=${text//$'\r\n'/}
  [[ $bare != *$'\n'* ]] || return 1
  text=${text//$'\r\n'/$'\n'}
}

# leave_out: $text without the lines that match the row's -k pattern.
leave_out() {
  [ -n "$leave" ] || return 0
  text=$(printf '%s' "$text" | grep -Ev -- "$leave"; printf x)
  text=${text%x}
}

# as_reference: $text, printed by the target, as the reference would print it: the target's
# expanded names put back as the reference's (longest first, so that a name is not replaced
# inside a longer one), its program name as the reference's.
as_reference() {
  local i
  for i in $(for j in "${!target_args[@]}"; do echo "${#target_args[j]} $j"; done | sort -rn |
             cut -d' ' -f2); do
    [ -n "${target_args[i]}" ] && [ "${target_args[i]}" != "${reference_args[i]}" ] &&
      text=${text//"${target_args[i]}"/"${reference_args[i]}"}
  done
  local mine=$program_name theirs
  theirs=$(basename "$reference")
  [ "$mine" = "$theirs" ] || text=${text//"$mine "/"$theirs "}
}

# ---- features, probed on the reference (or the target without one)
probe_exe=${reference:-$target}
probe_wrap=()
probe_win=0
if [ -z "$reference" ]; then probe_wrap=("${wrap[@]}"); probe_win=$windows; fi
declare -A have=()
probe() {  # probe <words...>: runs the probed executable in a fresh folder with the test card
  rm -rf "$work/probe" && mkdir -p "$work/probe" && cp "$card" "$work/probe/a.scr" &&
    cp "$card" "$work/probe/b.scr" && cp "$card" "$work/probe/c.scr"
  (cd "$work/probe" && "${probe_wrap[@]}" "$probe_exe" "$@" </dev/null 2>"$work/probe.err" |
     cat >"$work/probe.out"; echo "${PIPESTATUS[0]}" >"$work/probe.rc")
}
probe --version
[ "$(cat "$work/probe.rc")" = 0 ] && [ "$(wc -l <"$work/probe.out")" = 1 ] &&
  grep -q "^zxconv [0-9]" "$work/probe.out" && have[long-options]=1
probe --help
[ "$(cat "$work/probe.rc")" = 0 ] && grep -q -- '--out-dir' "$work/probe.out" && have[out-dir]=1
[ "$(cat "$work/probe.rc")" = 0 ] && grep -q -- '--jobs' "$work/probe.out" && have[jobs]=1
[ "$(cat "$work/probe.rc")" = 0 ] && grep -q -- '--palette' "$work/probe.out" && have[palette]=1
[ "$(cat "$work/probe.rc")" = 0 ] && grep -q -- '--format' "$work/probe.out" && have[format]=1
if [ -d "$fixtures/loading" ]; then  # a tape run on the machine: a build may lack it
  probe --list --load=always "$fixtures/loading/unpack.tap"
  [ "$(cat "$work/probe.rc")" = 0 ] && grep -q 'loaded' "$work/probe.out" && have[loading]=1
fi
probe a.scr -
[ "$(cat "$work/probe.rc")" = 0 ] && [ "$(head -c 2 "$work/probe.out")" = BM ] &&
  [ ! -e "$work/probe/-" ] && have[stdout]=1
probe a.scr b.scr c.scr
[ "$(cat "$work/probe.rc")" = 0 ] && cmp -s "$card" "$work/probe/b.scr" && [ -f "$work/probe/c.bmp" ] &&
  have[operands]=1
if [ "$probe_win" = 0 ]; then
  # An output that is not a regular file is written, not replaced: a FIFO stays a FIFO and its
  # reader gets the picture. (Never probed on /dev/null itself: an old build would replace it.)
  rm -rf "$work/probe" && mkdir -p "$work/probe" && cp "$card" "$work/probe/a.scr" &&
    mkfifo "$work/probe/pipe"
  timeout 10 cat "$work/probe/pipe" >"$work/probe/got" &
  reader=$!
  (cd "$work/probe" && timeout 10 "$probe_exe" a.scr pipe >/dev/null 2>&1 </dev/null)
  if [ -p "$work/probe/pipe" ]; then
    wait "$reader"
    [ "$(stat -c %s "$work/probe/got")" -gt 54 ] && have[devices]=1
  else
    kill "$reader" 2>/dev/null
    wait "$reader" 2>/dev/null
  fi
fi
# Names outside the Windows code page (a Cyrillic one against Windows-1252): probed on the target.
rm -rf "$work/probe" && mkdir -p "$work/probe" && cp "$card" "$work/probe/жук.scr"
(cd "$work/probe" && "${wrap[@]}" "$target" жук.scr </dev/null >/dev/null 2>&1) &&
  [ -f "$work/probe/жук.bmp" ] && have[utf-8-names]=1
[ -d "$fixtures/containers" ] && have[containers]=1
features=$(for f in "${!have[@]}"; do printf '%s ' "$f"; done)

# ---- the table
passed=0 failed=0 run=0
waiting=()
skipped=()
fail() { echo "FAIL $name: $*"; bad=1; }

# check_side <side>: what the table says of the case, on one side's result.
check_side() {
  local side=$1 tree=$work/$1.tree rc f
  rc=$(<"$work/$side.rc")
  case "$status" in
    '!0') [ "$rc" != 0 ] || fail "$side: exit status 0, expected a failure" ;;
    *) [ "$rc" = "$status" ] ||
         fail "$side: exit status $rc, expected $status; it said: $(cat "$work/$side.out" "$work/$side.err" | tr -cd "[:print:]\n" | head -c 300)" ;;
  esac
  # The folder afterwards holds the fixtures and the files the case creates, nothing else.
  local expected actual
  expected=$( { printf '%s\n' "$fixture_tree"
                for f in "${creates[@]}"; do
                  printf 'f %s\n' "$f"
                  while [[ $f == */* ]]; do f=${f%/*}; printf 'd %s\n' "$f"; done
                done; } | LC_ALL=C sort -u)
  actual=$(tree_of "$tree")
  if [ "$expected" != "$actual" ]; then
    fail "$side: files afterwards differ from the table's (< expected, > found):" \
      "$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | grep '^[<>]' | tr '\n' ' ')"
  fi
  # The fixtures that differ are exactly those the case changes.
  local line prefix="Files $fixtures/" differ=() n
  while IFS= read -r line; do
    [[ $line == "$prefix"*" differ" ]] || continue
    line=${line#"$prefix"}
    line=${line%" differ"}
    n=$(( (${#line} - ${#tree} - 6) / 2 ))  # "<f> and <tree>/<f>"
    differ+=("${line:0:n}")
  done < <(LC_ALL=C diff -rq -x null "$fixtures" "$tree" 2>/dev/null)
  [ "$(printf '%s\n' "${differ[@]}" | LC_ALL=C sort)" = "$(printf '%s\n' "${changes[@]}" | LC_ALL=C sort)" ] ||
    fail "$side: changed fixtures: ${differ[*]:-none}, expected: ${changes[*]:-none}"
  for f in "${creates[@]}" "${changes[@]}"; do
    [ -f "$tree/$f" ] || continue
    case "$f" in
      *.png | *.PNG) [ "$format" = png ] && ! is_png "$tree/$f" && fail "$side: $f is not a PNG file" ;;
      *.gif | *.GIF) [ "$format" = gif ] && ! is_gif "$tree/$f" && fail "$side: $f is not a GIF file" ;;
      *) is_bmp "$tree/$f" || fail "$side: $f is not a BMP file" ;;
    esac
  done
  if [ "$stdout_picture" = 1 ]; then
    case "$format" in
      png) is_png "$work/$side.out" || fail "$side: standard output is not a PNG file" ;;
      gif) is_gif "$work/$side.out" || fail "$side: standard output is not a GIF file" ;;
      *) is_bmp "$work/$side.out" || fail "$side: standard output is not a BMP file" ;;
    esac
  fi
  if [ "$newline_byte" = 1 ]; then
    # The case can only catch a text-mode translation when the picture holds a \n byte.
    [ "$(od -An -tx1 -v "$work/$side.out" | tr ' ' '\n' | grep -c '^0a$')" -gt 0 ] ||
      fail "$side: the picture holds no \\n byte: pick another one"
  fi
}

# row <name> <status> [-n <file>]... [-c <file>]... [-o [-x]] [-r <feature>] [-w | -l]
#     [-m <text>] [-k <regex>] [-f png|gif] -- <words...>
#   status     the exit status, or !0 for any failure
#   -n <file>  the case creates this file (a path below the case folder, with /)
#   -c <file>  the case changes this fixture (input = output)
#   -o         standard output is the picture: compared as bytes, never as text
#   -x         the picture on standard output holds a \n byte (so a text-mode translation shows)
#   -r <f>     waits until the program has the feature <f>
#   -w / -l    only for a Windows target / only for a native one (names mean other things there)
#   -k <regex> lines matching <regex> are left out of both sides' messages before they are
#              compared (what a build without some library says it lacks)
#   -m <text>  the target's messages (both streams, lines joined by \n) begin with <text>; for
#              rows without a reference counterpart
#   -f <what>  png, gif (an output format) or tapes (tape and snapshot inputs), which a build may
#              lack: either the case runs as the reference runs it, or the run fails, names what
#              it lacks ("PNG", "tape" or "snapshot"), writes nothing, and --help names it too
row() {
  name=$1 status=$2
  shift 2
  creates=() changes=() stdout_picture=0 newline_byte=0 needs=() only_on="" message="" format="" leave=""
  while [ "$1" != -- ]; do
    case "$1" in
      -n) creates+=("$2"); shift 2 ;;
      -c) changes+=("$2"); shift 2 ;;
      -o) stdout_picture=1; shift ;;
      -x) newline_byte=1; shift ;;
      -r) needs+=("$2"); shift 2 ;;
      -w) only_on=windows; shift ;;
      -l) only_on=native; shift ;;
      -m) message=$2; shift 2 ;;
      -k) leave=$2; shift 2 ;;
      -f) format=$2; shift 2 ;;
      *) echo "run.sh: row $name: unknown flag $1" >&2; exit 2 ;;
    esac
  done
  shift
  [ -n "$only" ] && ! [[ $name =~ $only ]] && return
  if [ -n "$skip" ] && [[ $name =~ $skip ]]; then skipped+=("$name"); return; fi
  [ "$only_on" = windows ] && [ "$windows" = 0 ] && return
  [ "$only_on" = native ] && [ "$windows" = 1 ] && return
  local f
  for f in "${needs[@]}"; do
    [ -n "${have[$f]:-}" ] || { waiting+=("$name (needs $f)"); return; }
  done
  run=$((run + 1))
  bad=0
  local use_reference=$reference
  [ "$only_on" = windows ] && use_reference=""

  if [ -n "$use_reference" ]; then
    run_side reference 0 "$reference" -- "$@"
  fi
  run_side target "$windows" "$target" "${wrap[@]}" -- "$@"
  # Through a wrapper (Wine), a run that ends in failure having said nothing at all, where a word
  # or a file was due, is the wrapper failing to start the program on a loaded machine (seen once
  # in many hundreds of runs): it is run once more, and that run counts.
  if [ ${#wrap[@]} -gt 0 ] && [ "$(<"$work/target.rc")" != 0 ] && [ "$status" = 0 ] &&
     ! [ -s "$work/target.out" ] && ! [ -s "$work/target.err" ]; then
    echo "retried $name: the wrapped run failed silently (exit status $(<"$work/target.rc"))"
    run_side target "$windows" "$target" "${wrap[@]}" -- "$@"
  fi

  if [ "$windows" = 1 ]; then
    local stream
    for stream in out err; do
      [ "$stream" = out ] && [ "$stdout_picture" = 1 ] && continue
      windows_text "$work/target.$stream" || fail "target: a line on std$stream does not end in \\r\\n"
    done
  fi
  # A row that fails as it should (a load that never ends) is no refusal where every format is
  # built in.
  if [ -n "$format" ] && [ "$(<"$work/target.rc")" != 0 ] &&
     { [ "$every_format" = 0 ] || [ "$status" = 0 ]; }; then
    # Refused: a clear message naming the format, nothing written, and --help names it too.
    local said
    said=$(cat "$work/target.out" "$work/target.err")
    local named=$format a
    for a in "${target_args[@]}"; do [ -n "$a" ] && said=${said//"$a"/}; done  # not by its names
    [ "$format" = tapes ] && named='tape|snapshot'
    [ "$every_format" = 0 ] || fail "target: refused, though every format is built in: $said"
    grep -Eqi "$named" <<<"$said" || fail "target: refused without naming $named: $said"
    [ "$(tree_of "$work/target.tree")" = "$fixture_tree" ] || fail "target: left files behind"
    (cd "$work" && "${wrap[@]}" "$target" --help </dev/null 2>/dev/null | grep -Eqi "$named") ||
      fail "target: --help does not name $named"
    [ -n "$use_reference" ] && check_side reference
  else
    [ -n "$use_reference" ] && check_side reference
    check_side target
    if [ -n "$use_reference" ]; then
      local s a b
      [ "$(<"$work/target.rc")" = "$(<"$work/reference.rc")" ] ||
        fail "exit status $(<"$work/target.rc"), the reference's $(<"$work/reference.rc")"
      for s in out err; do
        if [ "$s" = out ] && [ "$stdout_picture" = 1 ]; then
          cmp -s "$work/target.out" "$work/reference.out" ||
            fail "standard output differs from the reference's (bytes: $(stat -c %s "$work/target.out") against $(stat -c %s "$work/reference.out"))"
          continue
        fi
        if [ "$windows" = 1 ]; then
          windows_text "$work/target.$s" || continue  # reported above
        else
          text_of "$work/target.$s"
        fi
        as_reference
        leave_out
        a=$text
        text_of "$work/reference.$s"
        leave_out
        b=$text
        [ "$a" = "$b" ] || fail "std$s differs: target $(printf '%q' "$a"), reference $(printf '%q' "$b")"
      done
      # The files left: the same names and the same bytes.
      if [ "$(tree_of "$work/target.tree")" = "$(tree_of "$work/reference.tree")" ]; then
        local out
        out=$(diff -rq -x null "$work/reference.tree" "$work/target.tree" 2>&1) ||
          fail "files differ from the reference's: $out"
      else
        fail "the files left differ from the reference's:" \
          "$(diff <(tree_of "$work/reference.tree") <(tree_of "$work/target.tree") | grep '^[<>]' | tr '\n' ' ')"
      fi
    fi
  fi
  if [ -n "$message" ]; then
    local said
    said=$(cat "$work/target.out" "$work/target.err" | tr -d '\r')
    [[ $said == "$message"* ]] || fail "target: messages $(printf '%q' "$said"), expected to begin with $(printf '%q' "$message")"
  fi
  if [ "$bad" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# derived <name>: the output name made from an input name (cut after the last ".", "bmp" added)
derived() { if [[ $1 == *.* ]]; then printf '%s' "${1%.*}.bmp"; else printf '%sbmp' "$1"; fi; }

fixture_tree=$(tree_of "$fixtures")
kinds=$work/kinds.txt
# shellcheck source=cases.sh
source "$here/cases.sh"

label="$target${wrap[*]:+ (through ${wrap[*]})}"
echo "features: ${features:-none of the probed ones}"
for w in "${waiting[@]}"; do echo "wait $w"; done
for s in "${skipped[@]}"; do echo "skip $s"; done
echo "$run cases run against $label${reference:+, compared with $reference}: $passed passed, $failed failed; ${#waiting[@]} waiting for a feature${skip:+, ${#skipped[@]} skipped}"
[ "$failed" = 0 ] && [ "$run" -gt 0 ]
