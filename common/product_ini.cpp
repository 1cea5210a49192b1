/*
 * Defines the product INI file names, section and key names, and missing-value text that several
 * parts share.
 */
#include "common/product_ini.h"

const char kCurrentIni[] = "QV400.INI";
const char kPreviousIni[] = "QV300.INI";
const char kOlderIni[] = "QV200.INI";
const char kOldestIni[] = "QUORVX.INI";

const char kAppletsSection[] = "APPLETS";
const char kPathsSection[] = "PATHS";
const char kProjectPathKey[] = "PROJECT PATH";
const char kProjectsSection[] = "PROJECTS";

const char kMissingValue[] = "EMPTY";
