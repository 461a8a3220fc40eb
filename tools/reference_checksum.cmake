# Writes the SHA-256 of FILE beside it as FILE.sha256, in the form
# `sha256sum -c` reads. The program refuses a reference file that no longer
# matches it.
file(SHA256 "${FILE}" digest)
get_filename_component(name "${FILE}" NAME)
file(WRITE "${FILE}.sha256.tmp" "${digest}  ${name}\n")
file(RENAME "${FILE}.sha256.tmp" "${FILE}.sha256")
