#!/usr/bin/env bash
# Fails, naming the program and the library, when a Windows program imports a library (at start
# or delay-loaded) outside the list every supported Windows ships, or imports at start a library
# it must load on first use (from the system folder, as a copy beside the program would be loaded
# instead; or later, to keep it off the start).
# Wine cannot show either: it ships many libraries Windows lacks, and loads from anywhere. The
# linker leaves the delay-load directory empty, so the delay-loaded libraries are read from their
# descriptors, found by symbol.
# usage: check_imports.sh OBJDUMP NM ALLOWED NOT_AT_START PROGRAM... (lists: comma-separated names)
set -uo pipefail
objdump=$1 nm=$2 allowed=",${3,,}," not_at_start=",${4,,},"
shift 4

# byte_offset FILE VA: the file offset of virtual address VA, from the section table.
byte_offset() {
  local va=$(($2)) idx sec size vma lma off rest
  while read -r idx sec size vma lma off rest; do
    [[ $idx =~ ^[0-9]+$ ]] || continue
    if ((va >= 0x$vma && va < 0x$vma + 0x$size)); then
      echo $((0x$off + va - 0x$vma))
      return 0
    fi
  done < <("$objdump" -h "$1")
  return 1
}

status=0
for program in "$@"; do
  [ -f "$program" ] || { echo "$program: missing"; status=1; continue; }
  name=$(basename "$program")
  base=$("$objdump" -p "$program" | awk '$1 == "ImageBase" { print "0x" $2 }')
  libraries=$("$objdump" -p "$program" | sed -n 's/^\tDLL Name: //p')
  delayed=""
  for descriptor in $("$nm" "$program" | awk '$3 ~ /^__DELAY_IMPORT_DESCRIPTOR_/ { print "0x" $1 }'); do
    # A descriptor's second field is the image-relative address of the library's name.
    off=$(byte_offset "$program" "$descriptor + 4")
    rva=$(od -An -tu4 -j "$off" -N4 "$program" | tr -d ' ')
    off=$(byte_offset "$program" "$base + $rva")
    delayed+="$(tail -c +$((off + 1)) "$program" | head -c 256 | tr '\0' '\n' | head -n 1)"$'\n'
  done
  for lib in $libraries $delayed; do
    stem=${lib,,}; stem=${stem%.dll}
    [[ $allowed == *",$stem,"* ]] ||
      { echo "$name needs $lib, which is not among the libraries every supported Windows ships"; status=1; }
  done
  for lib in $libraries; do
    stem=${lib,,}; stem=${stem%.dll}
    [[ $not_at_start == *",$stem,"* ]] && { echo "$name loads $lib at start instead of on first use"; status=1; }
  done
  echo "$name imports:" $libraries "; delay-loads:" $delayed
done
exit $status
