# Writes OUTPUT, a C++ source holding the SHA-256 of the reference files the
# build made, so that the program checks them against what it was built
# with even when the checksum files beside them are missing or edited.
# cmake -DREFERENCE=... -DADDITIONAL=... -DOUTPUT=... -P reference_digests.cmake
file(SHA256 "${REFERENCE}" reference)
file(SHA256 "${ADDITIONAL}" additional)
file(WRITE "${OUTPUT}.tmp"
  "// Made by tools/reference_digests.cmake at build time.\n"
  "// Declared in common/program_folder.h.\n"
  "extern const char* const kBuiltReferenceDigest;\n"
  "extern const char* const kBuiltAdditionalDigest;\n"
  "const char* const kBuiltReferenceDigest = \"${reference}\";\n"
  "const char* const kBuiltAdditionalDigest = \"${additional}\";\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
