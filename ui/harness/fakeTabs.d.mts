export interface FakeTabFields {
  id: string;
  url?: string;
  title?: string;
  private?: boolean;
  loading?: boolean;
}

export interface FakeTabModel {
  state: { tabs: { id: string; url: string; title: string; private: boolean }[]; activeTabId: string; closed: unknown[] };
  handles(command: string): boolean;
  run(command: string, args: object): unknown;
}

export function createTabModel(
  config: { windowLabel: string; tabs: FakeTabFields[]; activeTabId?: string },
  emit: (event: string, payload: unknown) => void,
): FakeTabModel;
