# cmake -DPROGRAM=exe -DNAME=Quorvell -DVERSION=1.4.0.0 -DWINDRES=… -DOBJDUMP=… -P check_resources.cmake
# Reads one built program's resources as Windows does: its manifest (Common Controls 6, asInvoker,
# system DPI awareness, the supported Windows versions) and its version information; and checks
# that the program does not make itself DPI-aware by a call, since its manifest decides that.
cmake_minimum_required(VERSION 3.25)
foreach(v PROGRAM NAME VERSION WINDRES OBJDUMP)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "check_resources: ${v} is not set")
  endif()
endforeach()

execute_process(COMMAND "${WINDRES}" -i "${PROGRAM}" -O rc OUTPUT_VARIABLE rc RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check_resources: ${WINDRES} cannot read the resources of ${PROGRAM}: ${err}")
endif()

set(problems "")
# expect(WHAT PATTERN VARIABLE): WHAT is a problem unless the text in VARIABLE matches PATTERN.
function(expect what pattern variable)
  if(NOT "${${variable}}" MATCHES "${pattern}")
    set(problems ${problems} "${what}" PARENT_SCOPE)
  endif()
endfunction()

# The manifest is resource 1 of type 24, decompiled as quoted lines ("" stands for a quote).
string(FIND "${rc}" "\n1 24 " start)
if(start EQUAL -1)
  list(APPEND problems "no manifest (resource 1 of type 24)")
  set(manifest "")
else()
  string(SUBSTRING "${rc}" ${start} -1 manifest)
  string(FIND "${manifest}" "\nEND" end)
  string(SUBSTRING "${manifest}" 0 ${end} manifest)
  string(REPLACE "\"\"" "'" manifest "${manifest}")
  string(REPLACE "\\n\"\n  \"" "\n" manifest "${manifest}")
endif()
set(cc6 "<assemblyIdentity type='win32' name='Microsoft\\.Windows\\.Common-Controls' version='6\\.0\\.0\\.0'")
expect("manifest: Common Controls 6 dependency" "<dependency>[ \n]*<dependentAssembly>[ \n]*${cc6}" manifest)
expect("manifest: asInvoker" "<requestedExecutionLevel level='asInvoker'" manifest)
expect("manifest: system DPI awareness" "<dpiAware xmlns='http://schemas\\.microsoft\\.com/SMI/2005/WindowsSettings'>true</dpiAware>" manifest)
foreach(os 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38
           1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a)
  expect("manifest: supportedOS ${os}" "<supportedOS Id='{${os}}'/>" manifest)
endforeach()

string(REPLACE "." ", " version_commas "${VERSION}")
string(REPLACE "." "\\." version_re "${VERSION}")
expect("version: FILEVERSION ${VERSION}" "\n FILEVERSION ${version_commas}\n" rc)
expect("version: PRODUCTVERSION ${VERSION}" "\n PRODUCTVERSION ${version_commas}\n" rc)
expect("version: FileVersion ${VERSION}" "VALUE \"FileVersion\", \"${version_re}\"" rc)
expect("version: ProductVersion ${VERSION}" "VALUE \"ProductVersion\", \"${version_re}\"" rc)
expect("version: ProductName Quorvell" "VALUE \"ProductName\", \"Quorvell\"" rc)
expect("version: OriginalFilename ${NAME}.exe" "VALUE \"OriginalFilename\", \"${NAME}\\.exe\"" rc)
expect("version: a FileDescription" "VALUE \"FileDescription\", \"[^\"]+\"" rc)
expect("version: a LegalCopyright" "VALUE \"LegalCopyright\", \"[^\"]+\"" rc)

execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check_resources: ${OBJDUMP} cannot read ${PROGRAM}")
endif()
if(headers MATCHES "SetProcessDPIAware|SetProcessDpiAwareness")
  list(APPEND problems "imports a DPI-awareness call, which the manifest already decides")
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${PROGRAM}:\n  ${text}")
endif()
message(STATUS "${PROGRAM}: manifest and version ${VERSION} as expected")
