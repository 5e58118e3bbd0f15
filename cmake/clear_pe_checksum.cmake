# cmake -DFILE=program.exe -P clear_pe_checksum.cmake: sets the PE optional header's CheckSum
# (file offset e_lfanew + 24 + 64) to zero, so that two builds differ only where their code does.
file(READ "${FILE}" mz OFFSET 0 LIMIT 2 HEX)
if(NOT mz STREQUAL "4d5a")
  message(FATAL_ERROR "${FILE} is not a Windows program")
endif()
file(READ "${FILE}" lfanew OFFSET 60 LIMIT 4 HEX)
# Little-endian 32-bit value.
string(REGEX REPLACE "^(..)(..)(..)(..)$" "\\4\\3\\2\\1" lfanew "${lfanew}")
math(EXPR offset "0x${lfanew} + 24 + 64")
execute_process(COMMAND dd if=/dev/zero "of=${FILE}" bs=1 seek=${offset} count=4 conv=notrunc status=none
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "clearing the checksum of ${FILE} failed")
endif()
