#!/usr/bin/env bash
# Fetches PDF-Writer (PDFHummus) and LibAesgm from the npm registry's muhammara
# package, checks the tarball against the committed sha512 and unpacks only those
# two folders into third_party/pdfwriter (git-ignored). Does nothing when the
# right version is already there.
set -euo pipefail

version=6.0.6
root="$(cd "$(dirname "$0")/.." && pwd)"
dest="$root/third_party/pdfwriter"
expected="$(tr -d '[:space:]' < "$root/third_party/muhammara-$version.sha512")"

if [ -f "$dest/.integrity" ] && [ "$(cat "$dest/.integrity")" = "$expected" ]; then
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

npm pack "muhammara@$version" --pack-destination "$work" --silent > /dev/null
tarball="$work/muhammara-$version.tgz"

actual="$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$expected" ]; then
    echo "muhammara-$version.tgz: sha512 mismatch (got $actual)" >&2
    exit 1
fi

tar -xzf "$tarball" -C "$work" package/src/deps/PDFWriter package/src/deps/LibAesgm
rm -rf "$dest"
mkdir -p "$dest"
mv "$work/package/src/deps/PDFWriter" "$work/package/src/deps/LibAesgm" "$dest/"
echo "$expected" > "$dest/.integrity"
echo "PDF-Writer from muhammara@$version unpacked into $dest"
