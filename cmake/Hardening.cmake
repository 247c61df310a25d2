# The hardening that Debian builds its packages with (dpkg-buildflags with hardening=+all):
# position-independent programs, a stack protector, stack clash protection, checked libc calls
# (_FORTIFY_SOURCE, which needs optimisation: not in a Debug build) and a read-only relocation
# table bound at start (relro, bindnow).
option(WRENFOLD_HARDENING "Build with the hardening flags Debian uses for its packages" ON)
if(WRENFOLD_HARDENING)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
                        -Werror=format-security "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>"
                        "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>")
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
