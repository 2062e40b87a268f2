#!/usr/bin/env bash
# Builds the three Debian packages of debian/ with dpkg-buildpackage and checks them with
# Debian's own tools, then runs what they install:
#   - lintian: no error, no warning, no informational tag left (each one fixed or
#     overridden with its reason in debian/*.lintian-overrides)
#   - the AppStream metadata (appstreamcli validate --no-net), the desktop entry
#     (desktop-file-validate), the service unit (systemd-analyze verify, and
#     systemd-analyze security --offline=yes at an exposure of at most 2.0)
#   - the packages' layout: programs in /usr/games, compressed manual pages, the unit not
#     enabled, the settings file a conffile, korvane-data Architecture: all
#   - the three packages unpacked into a throw-away root (dpkg -x): the installed server
#     starts from the package's settings file with TLS, and the installed client, under
#     Xvfb with openbox, draws its splash from the packaged res/ and writes its token
# The build is a whole release build: its tree is kept in WORK_DIR, so a later run builds
# only what changed since (dpkg-buildpackage -nc on a tree whose unchanged files keep
# their times).
# Usage: package_smoke.sh SOURCE_DIR WORK_DIR SCREENSHOT_DIR
# Exit status 77 (skipped) when a tool or a build dependency is missing.
set -u
source=$(cd "$1" && pwd)
mkdir -p "$2"
keep=$(cd "$2" && pwd)
shots=$3
max_exposure=2.0

missing=()
for tool in dpkg-buildpackage dpkg-checkbuilddeps dh lintian appstreamcli desktop-file-validate systemd-analyze \
            xvfb-run openbox xprop import convert python3 tar; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: missing ${missing[*]} (scripts/install-deps installs them)"
  exit 77
fi
if ! (cd "$source" && dpkg-checkbuilddeps 2>"$keep/builddeps.txt"); then
  echo "SKIPPED: $(cat "$keep/builddeps.txt") (scripts/install-deps installs them)"
  exit 77
fi

# shellcheck source=../install/check_steps.sh
source "$(cd "$(dirname "$0")" && pwd)/../install/check_steps.sh"

# ---- the build ----------------------------------------------------------------------------------
# The source tree in $keep/korvane, without build folders; its build tree (obj-*) stays.
tree=$keep/korvane
mkdir -p "$tree"
find "$tree" -mindepth 1 -maxdepth 1 ! -name 'obj-*' -exec rm -rf {} +
rm -f "$keep"/*.deb "$keep"/*.buildinfo "$keep"/*.changes
(cd "$source" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - .) | (cd "$tree" && tar -xpf -)
started=$(date +%s)
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc) nocheck" dpkg-buildpackage -b -us -uc -nc \
        >"$keep/build.log" 2>&1); then
  tail -40 "$keep/build.log" >&2
  fail "dpkg-buildpackage (log: $keep/build.log)"
  exit 1
fi
pass "dpkg-buildpackage in $(( $(date +%s) - started )) s"
version=$(cd "$tree" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
client_deb=$keep/korvane_${version}_${arch}.deb
server_deb=$keep/korvane-server_${version}_${arch}.deb
data_deb=$keep/korvane-data_${version}_all.deb
for deb in "$client_deb" "$server_deb" "$data_deb"; do
  [ -s "$deb" ] || { fail "no $(basename "$deb")"; exit 1; }
done

# ---- lintian --------------------------------------------------------------------------------------
# Errors, warnings and informational tags; an override's tag is not shown.
lintian --info --fail-on error,warning,info "$keep/korvane_${version}_${arch}.changes" >"$work/lintian.txt" 2>&1
lintian_rc=$?
cat "$work/lintian.txt"
if [ "$lintian_rc" -eq 0 ] && ! grep -qE "^[EWI]: " "$work/lintian.txt"; then
  pass "lintian: no error, warning or informational tag"
else
  fail "lintian (status $lintian_rc)"
fi

# ---- what the packages hold ---------------------------------------------------------------------
root=$work/root
for deb in "$client_deb" "$server_deb" "$data_deb"; do dpkg-deb -x "$deb" "$root"; done
for f in usr/games/korvane usr/games/korvane-server usr/share/man/man6/korvane.6.gz \
         usr/share/man/man6/korvane-server.6.gz usr/share/applications/korvane.desktop \
         usr/share/metainfo/korvane.metainfo.xml usr/share/icons/hicolor/256x256/apps/korvane.png \
         lib/systemd/system/korvane-server.service etc/korvane/server.conf \
         usr/share/korvane/res/images/classic.png.res usr/share/korvane/res/sounds/turn.wav \
         usr/share/doc/korvane/rules.html usr/share/doc/korvane/copyright usr/share/doc/korvane-data/copyright \
         usr/share/doc/korvane-server/copyright; do
  [ -e "$root/$f" ] || fail "the packages lack /$f"
done
[ -z "$(find "$root/usr/bin" -type f 2>/dev/null)" ] || fail "programs in /usr/bin"
[ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] && pass "korvane-data is Architecture: all" || fail "korvane-data's architecture"
[ -z "$(dpkg-deb -c "$data_deb" | grep -E '\.(so|o)$|/games/')" ] || fail "programs in korvane-data"
# The font is fonts-liberation's (a dependency), linked, not copied.
[ "$(readlink "$root/usr/share/korvane/res/Arial.ttf")" = ../../fonts/truetype/liberation/LiberationSans-Regular.ttf ] \
  && pass "the font links to fonts-liberation's" || fail "res/Arial.ttf is $(readlink "$root/usr/share/korvane/res/Arial.ttf")"
dpkg-deb -f "$data_deb" Depends | grep -q fonts-liberation || fail "korvane-data does not depend on fonts-liberation"
dpkg-deb -f "$client_deb" Depends | grep -q "korvane-data (= $version)" || fail "korvane does not depend on its data"
dpkg-deb -f "$client_deb" Depends | grep -q libsdl2-2.0-0 || fail "korvane's library dependencies"
dpkg-deb -f "$server_deb" Depends | grep -q libsqlite3 || fail "korvane-server's library dependencies"
dpkg-deb -e "$server_deb" "$work/server-control"
grep -qx /etc/korvane/server.conf "$work/server-control/conffiles" && pass "server.conf is a conffile" \
  || fail "server.conf is no conffile"
# Not enabled, not started: the maintainer scripts start nothing, and enable the unit again
# only where it is installed and was enabled by the administrator (dh_installsystemd
# --no-enable's guard); an enabled-by-default unit is enabled on every first install.
postinst=$work/server-control/postinst
if grep -q "deb-systemd-invoke" "$postinst" 2>/dev/null; then
  fail "the package starts korvane-server.service"
elif grep -q "deb-systemd-helper enable" "$postinst" 2>/dev/null \
     && ! grep -q "if deb-systemd-helper debian-installed 'korvane-server.service'" "$postinst"; then
  fail "the package enables korvane-server.service"
else
  pass "the unit is not enabled or started"
fi

# ---- Debian's and freedesktop's validators -----------------------------------------------------
if appstreamcli validate --no-net "$root/usr/share/metainfo/korvane.metainfo.xml" >"$work/appstream.txt" 2>&1 \
   && ! grep -qE "^(E|W): " "$work/appstream.txt"; then
  pass "appstreamcli validate --no-net"
else
  cat "$work/appstream.txt" >&2
  fail "appstreamcli validate"
fi
grep -q "<launchable type=\"desktop-id\">korvane.desktop</launchable>" "$root/usr/share/metainfo/korvane.metainfo.xml" \
  || fail "the metainfo does not name the desktop entry"
desktop-file-validate "$root/usr/share/applications/korvane.desktop" && pass "desktop-file-validate" \
  || fail "desktop-file-validate"
unit=$root/lib/systemd/system/korvane-server.service
# verify looks for ExecStart's program and the Documentation= page in the root, and for the
# units it names (After=, WantedBy=): the system's stand in for systemd's package there.
cp -an /lib/systemd/system/. "$root/lib/systemd/system/"
if MANPATH=$root/usr/share/man systemd-analyze verify --root="$root" "$unit" >"$work/verify.txt" 2>&1 \
   && [ ! -s "$work/verify.txt" ]; then
  pass "systemd-analyze verify"
else
  cat "$work/verify.txt" >&2
  fail "systemd-analyze verify"
fi
systemd-analyze security --offline=yes --root="$root" "$unit" >"$work/security.txt" 2>&1
exposure=$(sed -n 's/.*Overall exposure level for korvane-server.service: \([0-9.]*\).*/\1/p' "$work/security.txt")
if [ -n "$exposure" ] && awk -v e="$exposure" -v m="$max_exposure" 'BEGIN { exit !(e <= m) }'; then
  pass "systemd-analyze security: exposure $exposure"
else
  grep -E "✗|exposure" "$work/security.txt" >&2
  fail "systemd-analyze security: exposure '$exposure' (at most $max_exposure)"
fi
for setting in DynamicUser=yes StateDirectory=korvane Restart=on-failure "ExecStart=/usr/games/korvane-server --config /etc/korvane/server.conf"; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done

# ---- the installed programs ---------------------------------------------------------------------
# fonts-liberation stands beside the root as the dependency would (a build dependency here).
mkdir -p "$root/usr/share/fonts/truetype/liberation"
cp /usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf "$root/usr/share/fonts/truetype/liberation/"
export HOME=$work/home XDG_DATA_HOME=$work/xdg/data XDG_STATE_HOME=$work/xdg/state XDG_CONFIG_HOME=$work/xdg/config
unset KORVANE_SERVER KORVANE_LOG
elsewhere=$work/elsewhere
mkdir -p "$elsewhere" "$HOME"

# The server from the package's settings file, its addresses moved to loopback (an option
# after --config overrides the file): the file parses, and the server speaks TLS.
(cd "$elsewhere" && exec "$root/usr/games/korvane-server" --config "$root/etc/korvane/server.conf" \
   --db "$work/service.db" --listen 127.0.0.1:0 --listen-tls 127.0.0.1:0 >"$work/server.out" 2>"$work/server.err") &
server=$!
for _ in $(seq 100); do [ "$(grep -c "listening on" "$work/server.out" 2>/dev/null)" = 2 ] && break; sleep 0.1; done
if grep -q "listening on 127.0.0.1:[0-9]* with TLS" "$work/server.out"; then pass "the installed server starts from server.conf with TLS"; else
  fail "the installed server did not start from server.conf"; cat "$work/server.out" "$work/server.err" >&2; fi
[ -s "$work/service.tls-key.pem" ] && pass "its TLS key beside the database" || fail "no TLS key beside the database"
grep -q "in clear" "$work/server.out" "$work/server.err" && fail "a warning of clear text with the package's settings"
kill -TERM "$server" 2>/dev/null
wait "$server"
rc=$?
server=""
[ "$rc" -eq 0 ] && pass "the server stops cleanly on SIGTERM" || fail "the server exited $rc on SIGTERM"

python3 "$source/tests/install/token_responder.py" "$work/port" 90 &
responder=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { fail "the stand-in server did not start"; exit 1; }
port=$(cat "$work/port")

cat >"$work/run_client.sh" <<SCRIPT
#!/usr/bin/env bash
openbox --sm-disable >/dev/null 2>&1 &
wm=\$!
# The window manager is up once it names itself on the root window: a window mapped while
# it is still taking over the screen may never show.
for _ in \$(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || echo "no window manager" >"$work/wm.txt"
cd "$elsewhere"
SDL_AUDIODRIVER=dummy "$root/usr/games/korvane" --server "127.0.0.1:$port" --log-level 4 >"$work/client.log" 2>&1 &
pid=\$!
# Bounded wait for the token file, then a look at the window.
for _ in \$(seq 300); do [ -s "$XDG_DATA_HOME/korvane/token" ] && break; sleep 0.1; done
sleep 1
import -window root "$work/splash.png"
kill -TERM \$pid
# A client that does not end within 20 s is stuck: its status is then the KILL's.
( sleep 20; kill -KILL \$pid 2>/dev/null ) &
killer=\$!
wait \$pid
echo \$? >"$work/client.rc"
kill \$killer 2>/dev/null
kill \$wm 2>/dev/null
SCRIPT
chmod +x "$work/run_client.sh"
timeout 120 xvfb-run -a -s "-screen 0 1366x768x24" "$work/run_client.sh"

[ -e "$work/wm.txt" ] && fail "openbox did not come up"
token=$XDG_DATA_HOME/korvane/token
if [ "$(cat "$token" 2>/dev/null)" = "InstallTestToken0123456789abcdef" ]; then pass "token under XDG_DATA_HOME"; else
  fail "no token under XDG_DATA_HOME"; cat "$work/client.log" >&2; fi
grep -q "loadFromFile, res/images/classic.png.res" "$work/client.log" || fail "the splash was not loaded"
grep -q "filegetrawdatalen failed" "$work/client.log" && fail "a picture was not found"
[ -z "$(ls -A "$elsewhere")" ] || fail "files in the working folder: $(ls -A "$elsewhere")"
[ "$(cat "$work/client.rc" 2>/dev/null)" = 0 ] || fail "the client exited $(cat "$work/client.rc" 2>/dev/null)"
if [ -s "$work/splash.png" ]; then
  mkdir -p "$shots" && cp "$work/splash.png" "$shots/package_splash.png"
  # The splash is a green picture: a black window would mean no res/.
  mean=$(convert "$work/splash.png" -crop 600x300+300+200 -colorspace Gray -format "%[fx:mean]" info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' && pass "splash drawn (mean $mean)" || fail "the window is black (mean $mean)"
else
  fail "no screenshot"
fi

echo "package smoke: $failures failure(s)"
[ "$failures" -eq 0 ]
