#!/usr/bin/env bash
# Installs the Debian package as a user of it would, runs both programs from
# /usr/bin, and removes it again:
# - titlora-render draws the same picture as the build tree's;
# - the window, started by an ordinary user with a fresh home under Xvfb,
#   shows its help on Help > Index (Ctrl+I), closes from File > Exit and
#   leaves its settings in ~/.config/titlora/titlora.ini;
# - the manual pages are found by man; the server's systemd unit is there,
#   not enabled;
# - removing the package leaves nothing under /usr that no package owns;
# - lintian, where it is installed, finds no error in the package.
#
# The package is installed in a throw-away root when one can be had: a mount
# namespace of this process in which /usr, /var and /etc are overlays whose
# changes vanish with it, so that a titlora already installed on the
# machine is never touched. Without one it is installed on the machine
# itself, and only when no titlora is installed there.
#
# Exits 77 (skipped), saying why, without root or the tools it needs.
# Usage: deb_install_test.sh BUILD_DIR
set -euo pipefail
. "$(dirname "$0")/../../scripts/xvfb.sh"
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package with dpkg needs root"
build=$(cd "$1" && pwd)
for tool in dpkg dpkg-deb dpkg-query cpack Xvfb xdotool setpriv man; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -f "$build/CPackConfig.cmake" ] || skip "$build has no CPack configuration"

# Into the throw-away root, once.
if [ -z "${TITLORA_DEB_ROOT:-}" ]; then
  probe=$(mktemp -d /tmp/titlora-deb-probe.XXXXXX)
  if unshare --mount --propagation private sh -c "set -e; mount -t tmpfs tmpfs $probe; cd $probe
       mkdir lower upper work mnt
       mount -t overlay overlay -o lowerdir=lower,upperdir=upper,workdir=work mnt" 2>/dev/null; then
    rm -rf "$probe"
    TITLORA_DEB_ROOT=overlay exec unshare --mount --propagation private "$0" "$@"
  fi
  rm -rf "$probe"
  if dpkg-query -W -f='${Status}' titlora 2>/dev/null | grep -q 'ok installed'; then
    skip "titlora is installed on this machine and no throw-away root can be made (a mount namespace with overlayfs) to test another copy in"
  fi
  TITLORA_DEB_ROOT=machine
fi

work=$(mktemp -d /tmp/titlora-deb.XXXXXX)
chmod 0755 "$work"
installed=
app_pid=
xvfb_pid=
cleanup() {
  kill ${app_pid:-} ${xvfb_pid:-} 2>/dev/null || true
  if [ "$TITLORA_DEB_ROOT" = machine ] && [ -n "$installed" ]; then dpkg --purge titlora >/dev/null 2>&1 || true; fi
  if [ "$TITLORA_DEB_ROOT" = overlay ]; then umount -l /etc /var /usr "$work/overlay" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Every later change to /usr, /var and /etc lands in a file system in memory
# (which any file system can be overlaid with) and goes with it.
if [ "$TITLORA_DEB_ROOT" = overlay ]; then
  mkdir "$work/overlay"
  mount -t tmpfs tmpfs "$work/overlay"
  for top in usr var etc; do
    mkdir -p "$work/overlay/$top/upper" "$work/overlay/$top/work"
    mount -t overlay overlay \
      -o "lowerdir=/$top,upperdir=$work/overlay/$top/upper,workdir=$work/overlay/$top/work" "/$top"
  done
fi

# The package, made from the build tree's programs as `make deb` makes it.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $build/CPackConfig.cmake"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/package/titlora_"$version"_*.deb)
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian finds errors in the package"; }
fi

find /usr -xdev \( -type f -o -type l \) | sort >"$work/usr_before"
dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i $deb"; }
installed=yes
[ "$(dpkg-query -W -f='${Version}' titlora)" = "$version" ] || fail "dpkg does not list titlora $version"

# titlora-render as installed: its version, and the same picture as the
# build tree's program draws.
[ "$(/usr/bin/titlora-render --version)" = "titlora-render $version" ] ||
  fail "titlora-render --version says '$(/usr/bin/titlora-render --version)'"
# Into a file first: grep -q leaves a pipe at its first match, and a help
# text longer than one buffer would then meet a closed pipe.
/usr/bin/titlora-render --help >"$work/help.txt" && grep -q -- '--settings' "$work/help.txt" || fail "titlora-render --help"
mkdir "$work/render"
(cd "$work/render" && /usr/bin/titlora-render -o x.png && "$build/titlora-render" -o built.png) ||
  fail "titlora-render -o x.png"
[ "$(head -c 8 "$work/render/x.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "x.png is not a PNG"
cmp -s "$work/render/x.png" "$work/render/built.png" || fail "the installed titlora-render draws another picture than the build's"

# The render server's unit: installed, off until the administrator turns it
# on, as a user of its own on 127.0.0.1:8080.
unit=/usr/lib/systemd/system/titlora-render.service
[ -f "$unit" ] || fail "no $unit"
grep -qx 'DynamicUser=yes' "$unit" && grep -qx 'ExecStart=/usr/bin/titlora-render --serve 127.0.0.1:8080' "$unit" ||
  fail "$unit does not run the server as a dynamic user on 127.0.0.1:8080"
! ls /etc/systemd/system/*.wants/titlora-render.service >/dev/null 2>&1 || fail "the package enabled $unit"

# The manual pages, through man's own search.
for page in titlora titlora-render; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page gives '$(man -w "$page" 2>&1)'"
done
MANWIDTH=80 man -P cat titlora-render >"$work/man.txt" 2>/dev/null && grep -q -- '--print-settings' "$work/man.txt" ||
  fail "man titlora-render"

# The window, as the user nobody in a fresh home, under Xvfb.
home="$work/home"
mkdir "$home"
chown nobody "$home"
start_xvfb 1024x768
(cd "$home" && exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i HOME="$home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/bin/titlora) >"$work/app.log" 2>&1 &
app_pid=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Titlora$' >/dev/null || { cat "$work/app.log"; fail "no window"; }

# Help > Index: the viewer shows the installed help file under its title.
for _ in $(seq 30); do
  for win in $(xdotool search --onlyvisible --name '^Titlora$' 2>/dev/null); do
    xdotool windowfocus --sync "$win" 2>/dev/null && xdotool key ctrl+i 2>/dev/null
  done
  timeout 1 xdotool search --sync --onlyvisible --name '^Titlora Help$' >/dev/null 2>&1 && break
done
xdotool search --onlyvisible --name '^Titlora Help$' >/dev/null 2>&1 || { cat "$work/app.log"; fail "Help > Index showed no help"; }

# File > Exit from the keyboard, as a user would, tried again while the
# window is still there.
for _ in $(seq 30); do
  for win in $(xdotool search --onlyvisible --name '^Titlora$' 2>/dev/null); do
    xdotool windowfocus --sync "$win" 2>/dev/null && xdotool key --delay 150 Escape alt+f x 2>/dev/null
  done
  for _ in $(seq 10); do kill -0 $app_pid 2>/dev/null || break 2; sleep 0.1; done
done
kill -0 $app_pid 2>/dev/null && { cat "$work/app.log"; fail "the window did not close on File > Exit"; }
wait $app_pid || { cat "$work/app.log"; fail "titlora exited with $?"; }
app_pid=

ini="$home/.config/titlora/titlora.ini"
[ -f "$ini" ] || { ls -laR "$home"; cat "$work/app.log"; fail "no $ini"; }
[ "$(stat -c %U:%a "$home/.config/titlora")" = nobody:700 ] ||
  fail "the settings folder is $(stat -c %U:%a "$home/.config/titlora"), not nobody's alone"
for key in State X Y 'Size X' 'Size Y' 'Background Colr Value' 'Max Edge Width' Shadowing Text Name Size; do
  grep -q "^$key=" "$ini" || { cat "$ini"; fail "$ini has no key '$key'"; }
done
grep -qx 'Text=Titlora!' "$ini" || { cat "$ini"; fail "the default text was not saved"; }
[ ! -e /usr/bin/titlora.ini ] || fail "the settings went to /usr/bin"

# Removal: nothing of the package is left, and nothing new under /usr but
# what some package owns.
dpkg --purge titlora >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge titlora"; }
installed=
dpkg-query -W -f='${Status}' titlora 2>/dev/null | grep -q 'ok installed' && fail "dpkg still lists titlora"
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|p' | grep -v '/$' | while IFS= read -r path; do
  [ ! -e "$path" ] || fail "$path is left after removal"
done
find /usr -xdev \( -type f -o -type l \) | sort >"$work/usr_after"
comm -13 "$work/usr_before" "$work/usr_after" | while IFS= read -r path; do
  dpkg-query -S "$path" >/dev/null 2>&1 || fail "$path is left under /usr and no package owns it"
done
echo "titlora $version installed ($TITLORA_DEB_ROOT), ran, saved $ini and showed its help; removed cleanly"
