import { act, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { lazyComponent } from "./lazyComponent";

function Greeting({ name }: { name: string }) {
  return <p>Hello {name}</p>;
}

/** A load the test settles by hand. */
function controlledLoad() {
  let settle: { resolve: (component: typeof Greeting) => void; reject: (error: Error) => void } | undefined;
  const load = vi.fn(
    () =>
      new Promise<typeof Greeting>((resolve, reject) => {
        settle = { resolve, reject };
      }),
  );
  return { load, settle: () => settle! };
}

describe("lazyComponent", () => {
  it("renders nothing until its code arrives, then the component; later showings render at once and load once", async () => {
    const { load, settle } = controlledLoad();
    const LazyGreeting = lazyComponent(load);
    const first = render(<LazyGreeting name="Ada" />);
    expect(first.container.innerHTML).toBe("");
    await act(async () => settle().resolve(Greeting));
    expect(screen.getByText("Hello Ada")).toBeTruthy();
    first.unmount();

    const second = render(<LazyGreeting name="Grace" />);
    expect(second.container.textContent).toBe("Hello Grace");
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("one load serves every copy shown while it runs", async () => {
    const { load, settle } = controlledLoad();
    const LazyGreeting = lazyComponent(load);
    render(
      <>
        <LazyGreeting name="Ada" />
        <LazyGreeting name="Grace" />
      </>,
    );
    await act(async () => settle().resolve(Greeting));
    expect(screen.getByText("Hello Ada")).toBeTruthy();
    expect(screen.getByText("Hello Grace")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("a failed load is reported and tried again when the component is next shown", async () => {
    const failure = new Error("chunk unavailable");
    const { load, settle } = controlledLoad();
    const LazyGreeting = lazyComponent(load);
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    const first = render(<LazyGreeting name="Ada" />);
    await act(async () => settle().reject(failure));
    expect(first.container.innerHTML).toBe("");
    expect(errors).toHaveBeenCalledWith(failure);
    errors.mockRestore();
    first.unmount();

    render(<LazyGreeting name="Ada" />);
    expect(load).toHaveBeenCalledTimes(2);
    await act(async () => settle().resolve(Greeting));
    expect(screen.getByText("Hello Ada")).toBeTruthy();
  });
});
