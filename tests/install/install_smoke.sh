#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a player gets, without
# root and without touching the machine's own folders:
#   - the desktop entry passes desktop-file-validate; icons, manual pages, font licence are there
#   - `korvane --version` prints the version; a bad option exits 2 with a reason and the usage
#   - the installed client, started from another folder under Xvfb with every XDG folder
#     in the temporary tree, finds its res/ (draws its splash) and writes its token
#     (owner-only, in an owner-only folder) under XDG_DATA_HOME
#   - the installed practice server puts its default database under XDG_DATA_HOME
#   - the Debian package builds and dpkg-deb --info shows dependencies from dpkg-shlibdeps
# Usage: install_smoke.sh BUILD_DIR SCREENSHOT_DIR
set -u
build=$(cd "$1" && pwd)
shots=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=check_steps.sh
source "$here/check_steps.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; exit 1; }

# ---- what the install laid out ------------------------------------------------------------
for f in bin/korvane bin/korvane-server share/korvane/res/Arial.ttf share/korvane/res/images/classic.png.res \
         share/korvane/res/sounds/turn.wav share/applications/korvane.desktop \
         share/icons/hicolor/16x16/apps/korvane.png share/icons/hicolor/256x256/apps/korvane.png \
         share/man/man6/korvane.6 share/man/man6/korvane-server.6 \
         share/doc/korvane/font/LICENSE-LiberationSans share/doc/korvane/font/font-NOTICE \
         share/doc/korvane/rules.html; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
if desktop-file-validate "$prefix/share/applications/korvane.desktop"; then pass "desktop entry valid"; else fail "desktop-file-validate"; fi
grep -q "<h1>Korvane: the rules of the practice server</h1>" "$prefix/share/doc/korvane/rules.html" 2>/dev/null \
  && pass "the rules page the help button opens" || fail "no rules page"
if man -l "$prefix/share/man/man6/korvane.6" 2>/dev/null | grep -q -- "--data-dir"; then pass "manual page"; else
  grep -q -- 'data\\-dir' "$prefix/share/man/man6/korvane.6" || fail "manual page lacks --data-dir"; fi

# ---- the command line -------------------------------------------------------------------------
version=$("$prefix/bin/korvane" --version)
[[ "$version" =~ ^korvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] && pass "--version: $version" || fail "--version printed '$version'"
# One version for both programs and the package.
server_version=$("$prefix/bin/korvane-server" --version)
[ "$server_version" = "korvane-server ${version#korvane }" ] && pass "the server's version is the client's" \
  || fail "versions differ: '$version' and '$server_version'"
"$prefix/bin/korvane" --frobnicate >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -eq 2 ] || fail "a bad option exited $rc, not 2"
head -1 "$work/err" | grep -qx "unknown option: --frobnicate" || fail "bad option message: $(head -1 "$work/err")"
grep -q "^usage: korvane" "$work/err" || fail "no usage after a bad option"

# ---- the installed client, started elsewhere -----------------------------------------------------
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_STATE_HOME=$work/xdg/state XDG_CONFIG_HOME=$work/xdg/config
unset KORVANE_SERVER KORVANE_LOG
python3 "$here/token_responder.py" "$work/port" 90 &
responder=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { fail "the stand-in server did not start"; exit 1; }
port=$(cat "$work/port")

cat >"$work/run_client.sh" <<SCRIPT
#!/usr/bin/env bash
cd "$elsewhere"
SDL_AUDIODRIVER=dummy "$prefix/bin/korvane" --server "127.0.0.1:$port" --log-level 4 >"$work/client.log" 2>&1 &
pid=\$!
# Bounded wait for the token file, then a look at the window.
for _ in \$(seq 300); do [ -s "$XDG_DATA_HOME/korvane/token" ] && break; sleep 0.1; done
sleep 1
import -window root "$work/splash.png"
kill -TERM \$pid
wait \$pid
echo \$? >"$work/client.rc"
SCRIPT
chmod +x "$work/run_client.sh"
timeout 120 xvfb-run -a -s "-screen 0 1366x768x24" "$work/run_client.sh"

token=$XDG_DATA_HOME/korvane/token
if [ "$(cat "$token" 2>/dev/null)" = "InstallTestToken0123456789abcdef" ]; then pass "token under XDG_DATA_HOME"; else
  fail "no token under XDG_DATA_HOME"; cat "$work/client.log" >&2; fi
[ "$(stat -c %a "$token" 2>/dev/null)" = 600 ] || fail "token mode $(stat -c %a "$token" 2>/dev/null)"
[ "$(stat -c %a "$XDG_DATA_HOME/korvane" 2>/dev/null)" = 700 ] || fail "data folder not owner-only"
[ ! -e "$elsewhere/token" ] || fail "a token in the working folder"
[ -z "$(ls -A "$elsewhere")" ] || fail "files in the working folder: $(ls -A "$elsewhere")"
grep -q "loadFromFile, res/images/classic.png.res" "$work/client.log" || fail "the splash was not loaded"
grep -q "filegetrawdatalen failed" "$work/client.log" && fail "a picture was not found"
[ -s "$XDG_CONFIG_HOME/korvane/settings.conf" ] && pass "settings under XDG_CONFIG_HOME" || fail "no settings.conf"
[ "$(cat "$work/client.rc" 2>/dev/null)" = 0 ] || fail "the client exited $(cat "$work/client.rc" 2>/dev/null)"
if [ -s "$work/splash.png" ]; then
  mkdir -p "$shots" && cp "$work/splash.png" "$shots/install_splash.png"
  # The splash is a green picture: a black window would mean no res/.
  mean=$(convert "$work/splash.png" -crop 600x300+300+200 -colorspace Gray -format "%[fx:mean]" info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' && pass "splash drawn (mean $mean)" || fail "the window is black (mean $mean)"
else
  fail "no screenshot"
fi

# ---- the installed practice server's database ---------------------------------------------------
(cd "$elsewhere" && exec "$prefix/bin/korvane-server" --listen 127.0.0.1:0 >"$work/server.log" 2>&1) &
server=$!
for _ in $(seq 100); do [ -s "$XDG_DATA_HOME/korvane/korvane.db" ] && break; sleep 0.1; done
[ -s "$XDG_DATA_HOME/korvane/korvane.db" ] && pass "server database under XDG_DATA_HOME" || { fail "no server database"; cat "$work/server.log" >&2; }
[ ! -e "$elsewhere/korvane.db" ] || fail "a database in the working folder"
kill -TERM "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=""

# ---- the Debian package --------------------------------------------------------------------------
if cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1; then
  deb=$(ls "$work"/pkg/korvane_*.deb 2>/dev/null | head -1)
  if [ -n "$deb" ]; then
    dpkg-deb --info "$deb" | tee "$work/info" | grep -E "^ (Package|Version|Depends|Section):"
    grep -q "^ Depends:.*libsdl2-2.0-0" "$work/info" && grep -q "libevent" "$work/info" && grep -q "libsqlite3" "$work/info" \
      && pass "package dependencies from the linked libraries" || fail "package dependencies"
    grep -q "^ Version: ${version#korvane }$" "$work/info" && pass "the package's version is the programs'" \
      || fail "the package's version is not ${version#korvane }"
    dpkg-deb --contents "$deb" >"$work/contents"
    grep -q "./usr/bin/korvane$" "$work/contents" || fail "package lacks usr/bin/korvane"
    grep -q "./usr/share/korvane/res/Arial.ttf" "$work/contents" || fail "package lacks res/"
  else
    fail "no .deb"
  fi
else
  cat "$work/cpack.log" >&2
  fail "cpack"
fi

echo "install smoke: $failures failure(s)"
[ "$failures" -eq 0 ]
