#!/usr/bin/env bash
# A week of random play through the headless driver, in an optimised ASan+UBSan build, with the
# game's resident memory sampled. Not part of the test command: it takes a while.
#
#   scripts/soak.sh [DAYS] [SEED]        (defaults: 7 virtual days, seed 1)
#
# Passes when the game ends by its own close button with status 0, no sanitizer reported
# anything, the card it saved reopens without being set aside as damaged, and the highest
# resident memory of the last virtual day is within 16 MiB of the highest of the first (after
# its first hour). Prints the samples' summary;
# everything is kept in build-soak/soak/ (script, output, memory.csv, one screenshot a day).
set -euo pipefail

days=${1:-7}
seed=${2:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SOAK_BUILD:-$root/build-soak}  # any RelWithDebInfo build with -DQW_SANITIZE=ON will do
run=$build/soak

[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQW_SANITIZE=ON -DQW_BENCHMARKS=OFF
cmake --build "$build" --target Quintalis content

rm -rf "$run"
mkdir -p "$run"
cp -r "$build/game" "$run/game"

# The script: the agreement, then random episodes until the virtual days are over, then close.
python3 - "$days" "$seed" >"$run/script.txt" <<'EOF'
import random, sys
days, seed = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
out = []
total = 0  # virtual milliseconds
marks = [3600000] + [d * 86400000 for d in range(1, days + 1)]
def run(ms):
    global total
    while marks and total + ms >= marks[0]:
        step = marks[0] - total
        if step > 0:
            out.append("run %d" % step)
        total = marks[0]
        ms -= step
        out.append("shot h%04d.png" % (marks[0] // 3600000))
        marks.pop(0)
    if ms > 0:
        out.append("run %d" % ms)
        total += ms
PAGES = [(130, 14), (204, 14), (278, 14), (352, 14), (426, 14)]  # calendar, activity, map, phone, album
SETTINGS = (486, 132, 546, 160)
def client_click():
    return rng.randrange(0, 480), rng.randrange(28, 300)
def panel_click():
    while True:
        x, y = rng.randrange(480, 560), rng.randrange(28, 300)
        if not (SETTINGS[0] <= x < SETTINGS[2] and SETTINGS[1] <= y < SETTINGS[3]):
            return x, y
out.append("button 我已经阅读并同意该协议所列出的各项条款")
out.append("button 确认")
run(2000)
end = days * 86400000
while total < end:
    kind = rng.choices(["page", "client", "panel", "dialog", "phone", "album", "minimize", "settings", "idle"],
                       [10, 20, 6, 10, 5, 5, 3, 1, 8])[0]
    if kind == "page":
        x, y = rng.choice(PAGES)
        out.append("click @%d %d" % (x, y)); run(1500)
    elif kind in ("client", "panel"):
        for _ in range(rng.randrange(1, 12)):
            x, y = client_click() if kind == "client" else panel_click()
            out.append(("move @%d %d" if rng.random() < 0.3 else "click @%d %d") % (x, y))
            run(rng.randrange(30, 800))
    elif kind == "dialog":  # a scene's text advances on clicks until it ends
        for _ in range(rng.randrange(10, 40)):
            out.append("click @240 150"); run(rng.randrange(200, 1500))
    elif kind in ("phone", "album"):
        x, y = PAGES[3] if kind == "phone" else PAGES[4]
        out.append("click @%d %d" % (x, y)); run(1500)
        for _ in range(rng.randrange(3, 20)):
            x, y = client_click()
            out.append("click @%d %d" % (x, y)); run(rng.randrange(100, 1200))
    elif kind == "minimize":
        out.append("click @490 10"); run(rng.randrange(10000, 3 * 3600000))
        out.append("tray dblclick"); run(1000)
    elif kind == "settings":
        out.append("click @510 145"); run(300)
        out.append("button 保存"); run(500)
    else:
        run(rng.randrange(60000, 2 * 3600000))
out.append("click @544 15")
print("\n".join(out))
EOF

export QUILMAR_DRIVER=headless QUILMAR_CLOCK=2010-02-14T09:30:00 QUILMAR_TIMEOUT_MS=120000
# A small quarantine, so that resident memory follows what the game holds rather than what the
# sanitizer keeps of freed blocks (256 MiB by default).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16:thread_local_quarantine_size_kb=256}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cd "$run/game"
start=$(date +%s)
QUILMAR_SCRIPT="$run/script.txt" ./Quintalis >"$run/output.txt" 2>&1 &
pid=$!
echo "seconds,rss_kib" >"$run/memory.csv"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(($(date +%s) - start)),$rss" >>"$run/memory.csv"
  sleep 5
done
status=0
wait "$pid" || status=$?
elapsed=$(($(date +%s) - start))

# The card must reopen sound: a second start keeps it (nothing set aside as damaged).
printf 'run 2000\nclick @544 15\n' >"$run/second.txt"
second=0
QUILMAR_SCRIPT="$run/second.txt" ./Quintalis >"$run/second-output.txt" 2>&1 || second=$?

# Resident memory: its highest value in the first day after the first hour, and in the last day.
at() { local f="$run/game/$1.png"; [ -f "$f" ] && echo $(($(stat -c %Y "$f") - start)) || echo "$elapsed"; }
hour=$(at h0001)
day1=$(at h0024)
lastday=$(at "h$(printf %04d $((days * 24 - 24)))")
read -r first hi1 hilast last n <<<"$(awk -F, -v h="$hour" -v d="$day1" -v l="$lastday" '
  NR > 1 { n++; last = $2; if ($1 <= h) first = $2; else if ($1 <= d) { if ($2 > hi1) hi1 = $2 }
           if ($1 >= l && $2 > hil) hil = $2 }
  END { printf "%d %d %d %d %d", first, hi1, hil, last, n }' "$run/memory.csv")"
echo "soak: $days virtual days in ${elapsed}s wall, exit status $status, second start $second"
echo "soak: RSS at the first virtual hour ${first} KiB; highest in the first day ${hi1} KiB," \
     "in the last day ${hilast} KiB; at the end ${last} KiB ($n samples)"
shopt -s nullglob
for f in "$run"/game/h*.png; do echo "soak: $(basename "$f") at $(($(stat -c %Y "$f") - start))s"; done

fail=0
if grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: ' "$run/output.txt" "$run/second-output.txt"; then
  echo "soak: a sanitizer reported (see $run/output.txt)"; fail=1
fi
[ "$status" -eq 0 ] || { echo "soak: the game ended with status $status"; fail=1; }
[ "$second" -eq 0 ] || { echo "soak: the second start ended with status $second"; fail=1; }
damaged=("$run"/game/Misc/*.damaged*)
[ ${#damaged[@]} -eq 0 ] || { echo "soak: a card was set aside as damaged: ${damaged[*]}"; fail=1; }
if [ "$days" -gt 1 ] && [ "$hilast" -gt $((hi1 + 16384)) ]; then echo "soak: memory grew after the first day"; fail=1; fi
[ "$fail" -eq 0 ] && echo "soak: passed"
exit "$fail"
