# Installation: `cmake --install build` copies the Perl-level library and
# every built module (with the window-system layer the core loads from
# beside itself) from blib into Perl's site directories, so that an
# installed script runs with plain `perl script.pl`.  The directories are
# kept relative to Perl's site prefix, so `cmake --install build --prefix
# DIR` lays the same tree out under DIR.  Test-only modules (tblib) stay out.
qv_perl_config(PERL_SITEPREFIX siteprefixexp)
qv_perl_config(PERL_SITELIB installsitelib)
qv_perl_config(PERL_SITEARCH installsitearch)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX ${PERL_SITEPREFIX} CACHE PATH "Where cmake --install puts the modules" FORCE)
endif()
file(RELATIVE_PATH QV_INSTALL_LIB ${PERL_SITEPREFIX} ${PERL_SITELIB})
file(RELATIVE_PATH QV_INSTALL_ARCH ${PERL_SITEPREFIX} ${PERL_SITEARCH})
install(DIRECTORY ${QV_BLIB}/lib/ DESTINATION ${QV_INSTALL_LIB})
install(DIRECTORY ${QV_BLIB}/arch/ DESTINATION ${QV_INSTALL_ARCH} USE_SOURCE_PERMISSIONS)
