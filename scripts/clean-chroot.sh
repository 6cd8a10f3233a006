# SPDX-License-Identifier: GPL-2.0-or-later
# shellcheck shell=bash
# A clean Debian system in a folder, for checks that must run where nothing but Debian's minimal
# system is installed. Sourced (by scripts/check-clean-debian and the release check), run as root:
#   clean_chroot_make DIR LOG          debootstrap (minbase) of this machine's release from its
#                                      own apt sources, plus git, make and sudo
#   clean_chroot_add_user DIR USER     an ordinary user with sudo, PATH without /usr/sbin
#   clean_chroot_as_user DIR USER CMD  CMD (a shell command line) in USER's login shell
#   clean_chroot_as_root DIR CMD...    a command as root inside
#   clean_chroot_remove DIR            ends every process inside, undoes every mount
#                                      (innermost first), then removes DIR; safe in a trap
# The machine's apt package cache is shared with DIR, so a package is downloaded once. The
# machine's CA bundle and npm settings are carried in (npm inside needs them where the machine
# reaches the registry through its own certificate authority).

# The deb822 stanzas of this machine's apt sources that serve RELEASE and its -updates and
# -security suites; one-line entries (sources.list) are turned into stanzas too.
clean_chroot_sources() {
  local release=$1 f
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && { cat "$f"; echo; }
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      # deb [options] URI SUITE COMPONENT...
      awk '$1 == "deb" {
             i = 2; signed = ""
             if ($2 ~ /^\[/) {
               while (i <= NF) { o = $i; if (o ~ /^\[?signed-by=/) { sub(/^\[?signed-by=/, "", o); sub(/\]$/, "", o); signed = o }
                                 if ($i ~ /\]$/) { i++; break } i++ }
             }
             printf "Types: deb\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
             for (j = i + 2; j <= NF; j++) printf " %s", $j
             printf "\n"; if (signed != "") printf "Signed-By: %s\n", signed
             printf "\n"
           }' "$f"
    done
  } | awk -v rel="$release" '
    function flush(   n, s, i, keep) {
      if (uris != "" && types ~ /(^| )deb( |$)/ && tolower(enabled) != "no") {
        n = split(suites, s, " ")
        keep = ""
        for (i = 1; i <= n; i++) if (s[i] == rel || index(s[i], rel "-") == 1) keep = keep " " s[i]
        if (keep != "") {
          printf "Types: deb\nURIs: %s\nSuites:%s\nComponents: %s\n", uris, keep, comps
          if (signed != "") printf "Signed-By: %s\n", signed
          printf "\n"
        }
      }
      types = uris = suites = comps = signed = enabled = ""
    }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { next }
    {
      key = tolower($1); sub(/:$/, "", key)
      val = $0; sub(/^[^:]*:[ \t]*/, "", val)
      if (key == "types") types = val
      else if (key == "uris") uris = val
      else if (key == "suites") suites = val
      else if (key == "components") comps = val
      else if (key == "signed-by") signed = val
      else if (key == "enabled") enabled = val
    }
    END { flush() }'
}

# Copies the host's file FILE into DIR/etc/host-ca/NAME and prints the path inside.
clean_chroot_carry() {
  local dir=$1 file=$2 name=$3
  mkdir -p "$dir/etc/host-ca"
  cp -L "$file" "$dir/etc/host-ca/$name"
  chmod 644 "$dir/etc/host-ca/$name"
  echo "/etc/host-ca/$name"
}

# An npm settings file as the host has it, with every setting that names one of the host's files
# pointing to a copy of that file inside.
clean_chroot_npmrc() {
  local dir=$1 file=$2 line key val n=0
  while IFS= read -r line || [ -n "$line" ]; do
    key=${line%%=*}
    val=${line#*=}
    if [ "$key" != "$line" ] && [ -f "$val" ]; then
      n=$((n + 1))
      line="$key=$(clean_chroot_carry "$dir" "$val" "npm-$n-$(basename "$val")")"
    fi
    printf '%s\n' "$line"
  done <"$file"
}

clean_chroot_mount() {
  local dir=$1
  mount -t proc proc "$dir/proc"
  mount -t sysfs sysfs "$dir/sys"
  # The machine's devices, but nothing mounted below them travels back to the machine.
  mount --bind /dev "$dir/dev"
  mount --make-private "$dir/dev"
  mount --bind /dev/pts "$dir/dev/pts"
  # Chromium's shared memory.
  mount -t tmpfs -o mode=1777,nosuid,nodev shm "$dir/dev/shm"
  clean_chroot_cache_in "$dir"
}

# The machine's apt package cache, shared: its packages hard-linked into DIR's own cache (apt
# inside then takes its own lock on it, not the machine's, which another apt may hold), and
# what apt inside downloads linked back by clean_chroot_remove. Where DIR is on another file
# system, the machine's cache is mounted in instead.
clean_chroot_cache_in() {
  local dir=$1 cache=$1/var/cache/apt/archives
  mkdir -p "$cache/partial"
  if ln -f /var/cache/apt/archives/*.deb "$cache/" 2>/dev/null ||
      ! compgen -G '/var/cache/apt/archives/*.deb' >/dev/null; then
    return 0
  fi
  mount --bind /var/cache/apt/archives "$cache"
}

clean_chroot_cache_out() {
  local cache=$1/var/cache/apt/archives f
  mountpoint -q "$cache" && return 0
  for f in "$cache"/*.deb; do
    if [ -f "$f" ] && [ ! -e "/var/cache/apt/archives/${f##*/}" ]; then
      ln "$f" /var/cache/apt/archives/ 2>/dev/null || cp "$f" /var/cache/apt/archives/
    fi
  done
}

clean_chroot_make() {
  local dir=$1 log=$2 release mirror var path
  # shellcheck source=/dev/null
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ -n "$release" ] || { echo "clean-chroot: this machine's /etc/os-release names no release" >&2; return 1; }
  clean_chroot_sources "$release" >"$dir.sources"
  mirror=$(awk -v rel="$release" '
    /^URIs:/ { uri = $2 }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == rel) { print uri; exit } }' "$dir.sources")
  if [ -z "$mirror" ]; then
    rm -f "$dir.sources"
    echo "clean-chroot: no apt source of this machine serves $release" >&2
    return 1
  fi
  debootstrap --variant=minbase --cache-dir=/var/cache/apt/archives "$release" "$dir" "$mirror" \
    >>"$log" 2>&1 || { rm -f "$dir.sources"; return 1; }
  # The root of a system is everyone's to enter (a folder from mktemp is its owner's alone).
  chmod 755 "$dir"
  # A throwaway system: dpkg skips its sync of every file it unpacks, which on a shared disk is
  # most of the time a large install takes. A player's system keeps dpkg's default.
  echo force-unsafe-io >"$dir/etc/dpkg/dpkg.cfg.d/clean-chroot-unsafe-io"
  rm -f "$dir/etc/apt/sources.list"
  mv "$dir.sources" "$dir/etc/apt/sources.list.d/debian.sources"
  clean_chroot_mount "$dir"
  cp -L /etc/resolv.conf /etc/hosts "$dir/etc/" 2>/dev/null || true
  # A UTF-8 locale, as an installed system has.
  echo 'LANG=C.UTF-8' >"$dir/etc/default/locale"
  : >"$dir/etc/profile.d/host-settings.sh"
  echo 'export LANG=C.UTF-8' >>"$dir/etc/profile.d/host-settings.sh"
  for var in NODE_EXTRA_CA_CERTS SSL_CERT_FILE; do
    path=${!var:-}
    if [ -n "$path" ] && [ -f "$path" ]; then
      echo "export $var=$(clean_chroot_carry "$dir" "$path" "$var.pem")" >>"$dir/etc/profile.d/host-settings.sh"
    fi
  done
  [ -f /etc/npmrc ] && clean_chroot_npmrc "$dir" /etc/npmrc >"$dir/etc/npmrc"
  # Up to date, as a system in use is, with what the README asks for before the first command.
  clean_chroot_as_root "$dir" env DEBIAN_FRONTEND=noninteractive apt-get update >>"$log" 2>&1 &&
    clean_chroot_as_root "$dir" env DEBIAN_FRONTEND=noninteractive \
      apt-get dist-upgrade -y >>"$log" 2>&1 &&
    clean_chroot_as_root "$dir" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y --no-install-recommends git make sudo >>"$log" 2>&1
}

clean_chroot_add_user() {
  local dir=$1 user=$2 home
  clean_chroot_as_root "$dir" useradd -m -s /bin/bash "$user"
  clean_chroot_as_root "$dir" usermod -aG sudo "$user"
  # A real user types the password once; the check cannot.
  echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$dir/etc/sudoers.d/$user"
  chmod 440 "$dir/etc/sudoers.d/$user"
  home=$dir/home/$user
  if [ -f "$HOME/.npmrc" ]; then
    clean_chroot_npmrc "$dir" "$HOME/.npmrc" >"$home/.npmrc"
    clean_chroot_as_root "$dir" chown "$user:$user" "/home/$user/.npmrc"
  fi
}

clean_chroot_as_root() {
  local dir=$1
  shift
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM="${TERM:-dumb}" chroot "$dir" "$@"
}

# The command stays in the caller's session (-c would start a new one, without a terminal), as it
# would when typed in the user's own shell.
clean_chroot_as_user() {
  local dir=$1 user=$2
  shift 2
  env -i TERM="${TERM:-dumb}" "$(command -v chroot)" "$dir" /usr/sbin/runuser -l "$user" \
    --session-command "$*"
}

# The mount points at or below DIR, innermost first.
clean_chroot_mounts() {
  awk -v d="$1" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

clean_chroot_remove() {
  local dir=$1 round p pids m
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  dir=$(realpath "$dir")
  [ "$dir" != / ] || return 1
  # Every process inside was started by the check: those whose root is DIR.
  for round in 1 2 3 4 5 6 7 8 9 10; do
    pids=()
    for p in /proc/[0-9]*; do
      [ "$(readlink "$p/root" 2>/dev/null)" = "$dir" ] && pids+=("${p#/proc/}")
    done
    [ ${#pids[@]} -gt 0 ] || break
    if [ "$round" -lt 6 ]; then kill -TERM "${pids[@]}" 2>/dev/null || true
    else kill -KILL "${pids[@]}" 2>/dev/null || true; fi
    sleep 0.5
  done
  clean_chroot_cache_out "$dir" || true
  for m in $(clean_chroot_mounts "$dir"); do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
  if [ -n "$(clean_chroot_mounts "$dir")" ]; then
    echo "clean-chroot: $dir still has mounts, left in place:" >&2
    clean_chroot_mounts "$dir" >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
}
