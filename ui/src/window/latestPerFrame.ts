/**
 * Keeps the latest of values that arrive in bursts and hands it on once: at the next animation
 * frame, or after `fallbackMs` in a page that draws no frames (a hidden window).
 */
export interface LatestPerFrame<T> {
  push(value: T): void;
  /** Hands on the waiting value now, if there is one. */
  flush(): void;
  /** Forgets the waiting value. */
  drop(): void;
}

export function latestPerFrame<T>(deliver: (value: T) => void, fallbackMs = 100): LatestPerFrame<T> {
  let waiting: { value: T } | null = null;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const drop = () => {
    if (waiting === null) return;
    waiting = null;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
  const flush = () => {
    if (waiting === null) return;
    const { value } = waiting;
    drop();
    deliver(value);
  };
  return {
    push(value) {
      const first = waiting === null;
      waiting = { value };
      if (!first) return;
      frame = requestAnimationFrame(flush);
      timer = setTimeout(flush, fallbackMs);
    },
    flush,
    drop,
  };
}
