#!/usr/bin/env bash
# Fails, naming the program and what is missing, unless a Windows program carries the manifest
# and the version information Windows reads from it: Common Controls 6, asInvoker, per-monitor DPI
# awareness (version 2, with the older per-monitor entry for systems without it) and Windows 7 to 11
# in the manifest; the version, the product name and its own file
# name in the version information. A program that also makes itself DPI-aware by a call fails
# too: the manifest is the one place that decides it. Wine shows none of this.
# usage: check_resources.sh WINDRES VERSION PROGRAM...
set -uo pipefail
windres=$1 version=$2
shift 2

status=0
for program in "$@"; do
  [ -f "$program" ] || { echo "$program: missing"; status=1; continue; }
  name=$(basename "$program")
  rc=$("$windres" -i "$program" -O rc) || { echo "$name: its resources cannot be read"; status=1; continue; }
  # The manifest is resource 1 of type 24, decompiled as quoted lines in which "" is a quote.
  manifest=$(awk '/^1 24 /{m=1; next} m && /^END/{exit} m' <<<"$rc" |
             sed -e 's/^ *"//' -e 's/\\n"$//' -e 's/"$//' -e 's/""/"/g' | tr '\n' ' ' | tr -s ' ')
  problems=()
  expect() {  # expect WHAT TEXT PATTERN (an extended regular expression)
    grep -Eq -- "$3" <<<"$2" || problems+=("$1")
  }
  expect "no Common Controls 6 dependency in the manifest" "$manifest" \
    '<dependency> ?<dependentAssembly> ?<assemblyIdentity type="win32" name="Microsoft\.Windows\.Common-Controls" version="6\.0\.0\.0"'
  expect "no asInvoker in the manifest" "$manifest" '<requestedExecutionLevel level="asInvoker"'
  expect "no per-monitor DPI awareness fallback in the manifest" "$manifest" \
    '<dpiAware xmlns="http://schemas\.microsoft\.com/SMI/2005/WindowsSettings">true/pm</dpiAware>'
  expect "no per-monitor (v2) DPI awareness in the manifest" "$manifest" \
    '<dpiAwareness xmlns="http://schemas\.microsoft\.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>'
  for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
            1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    expect "no supportedOS $os in the manifest" "$manifest" "<supportedOS Id=\"\\{$os\\}\"/>"
  done
  v=${version//./\\.} commas=${version//./, }
  expect "no FILEVERSION $version" "$rc" "^ FILEVERSION $commas\$"
  expect "no PRODUCTVERSION $version" "$rc" "^ PRODUCTVERSION $commas\$"
  for field in FileVersion ProductVersion; do
    expect "no $field $version" "$rc" "VALUE \"$field\", \"$v\""
  done
  expect "no ProductName Quorvell" "$rc" 'VALUE "ProductName", "Quorvell"'
  expect "no OriginalFilename $name" "$rc" "VALUE \"OriginalFilename\", \"${name//./\\.}\""
  expect "no FileDescription" "$rc" 'VALUE "FileDescription", "[^"]+"'
  expect "no LegalCopyright" "$rc" 'VALUE "LegalCopyright", "[^"]+"'
  # By the names the program carries: an import, delay-loaded or not, keeps its function's name in
  # the file, and so does a lookup by name at run time.
  grep -aEq '(^|[^A-Za-z])SetProcessDPIAware([^A-Za-z]|$)|(^|[^A-Za-z])SetProcessDpiAwareness(Context)?([^A-Za-z]|$)' \
    "$program" && problems+=("a DPI-awareness call, which the manifest already decides")
  for p in "${problems[@]}"; do echo "$name: $p"; done
  [ ${#problems[@]} -eq 0 ] && echo "$name: manifest and version $version as expected" || status=1
done
exit $status
