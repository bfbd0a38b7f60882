import { afterEach, describe, expect, it, vi } from "vitest";
import { latestPerFrame } from "./latestPerFrame";

afterEach(() => {
  vi.useRealTimers();
});

describe("the latest value of a burst", () => {
  it("is handed on once, at the next frame", async () => {
    const delivered: number[] = [];
    const values = latestPerFrame<number>((value) => delivered.push(value));
    values.push(1);
    values.push(2);
    values.push(3);
    expect(delivered).toEqual([]);
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await new Promise((resolve) => setTimeout(resolve, 150));
    expect(delivered).toEqual([3]);
  });

  it.each([
    ["flushed, is handed on at once and not again", (values: { flush(): void }) => values.flush(), [2]],
    ["dropped, is never handed on", (values: { drop(): void }) => values.drop(), []],
  ])("%s", async (_case, act, expected) => {
    const delivered: number[] = [];
    const values = latestPerFrame<number>((value) => delivered.push(value));
    values.push(1);
    values.push(2);
    act(values);
    expect(delivered).toEqual(expected);
    await new Promise((resolve) => setTimeout(resolve, 150));
    expect(delivered).toEqual(expected);
  });

  it("is handed on after the fallback time in a page that draws no frames", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const frames = vi.spyOn(globalThis, "requestAnimationFrame").mockImplementation(() => 0);
    const delivered: string[] = [];
    const values = latestPerFrame<string>((value) => delivered.push(value), 100);
    values.push("hidden");
    vi.advanceTimersByTime(99);
    expect(delivered).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(delivered).toEqual(["hidden"]);
    frames.mockRestore();
  });
});
