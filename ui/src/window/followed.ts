import { useEffect, useState } from "react";

/** A value kept outside React's state: what it is now, and word of each change. */
export interface Followed<S> {
  /** The value as it is now, also between a change and the next render. */
  current(): S;
  /** Calls `listener` after every change; answers the function that stops it. */
  subscribe(listener: () => void): () => void;
}

/**
 * What `read` takes from a followed value, as state of the calling component: it renders again
 * when that changes, in the same pass as any other update of the same moment. Only the components
 * that follow the value render for its changes, not the whole window.
 */
export function useFollowed<S, T>(source: Followed<S>, read: (state: S) => T): T {
  const [value, setValue] = useState(() => read(source.current()));
  useEffect(() => {
    const follow = () => setValue(read(source.current()));
    // A change between the first render and this subscription.
    follow();
    return source.subscribe(follow);
  }, [source, read]);
  return value;
}

/** The listeners of a followed value. */
export interface Listeners {
  /** Tells every listener of a change. */
  notify(): void;
  subscribe(listener: () => void): () => void;
}

export function createListeners(): Listeners {
  const listeners = new Set<() => void>();
  return {
    notify() {
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
