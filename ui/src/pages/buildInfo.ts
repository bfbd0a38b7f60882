/** The build the About card describes; fixed when the front end is built. */
export interface BuildInfo {
  version: string;
  buildNumber: string;
  /** ISO 8601 UTC with milliseconds. */
  builtAt: string;
  /** The source revision (40 hexadecimal digits); carried, never shown. */
  commit: string;
}

declare const __ZELO_BUILD_INFO__: BuildInfo;

export const buildInfo: BuildInfo = __ZELO_BUILD_INFO__;

/** "Version 0.1.4 · Build 12 · Built 17 Dec 2026, 08:00", the build time in local time. */
export function aboutLine(info: BuildInfo, locale?: string, timeZone?: string): string {
  const built = new Date(info.builtAt);
  const when = new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short", timeZone }).format(built);
  return `Version ${info.version} · Build ${info.buildNumber} · Built ${when}`;
}
