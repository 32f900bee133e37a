#!/bin/sh
# Extracts the PbSO4 round-robin neutron and X-ray patterns of examples/pbso4 again from Debian's
# objcryst-fox package and checks its hash. Needs apt-get (download only, no install) and dpkg.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download objcryst-fox
dpkg -x objcryst-fox_*.deb root
gzip -dc root/usr/share/doc/objcryst-fox/example/tutorial-pbso4/neutron.dat.gz > pbso4n.dat
gzip -dc root/usr/share/doc/objcryst-fox/example/tutorial-pbso4/xray.dat.gz > pbso4x.dat
echo "952f7e13b25bf05ce675fc6979070f2b67784be1ae2da38e2f780f69e8c7df42  pbso4n.dat" | sha256sum -c -
echo "75c1f195a233e78dcd199cd135e2947eb407e5849288f6647abd1a83bbf12e3e  pbso4x.dat" | sha256sum -c -
cp pbso4n.dat pbso4x.dat "$here/examples/pbso4/"
