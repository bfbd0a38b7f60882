import { createElement, useEffect, useState, type ComponentType } from "react";

/**
 * A component whose code is a chunk of its own, loaded when it is first shown. Unlike React.lazy
 * it never suspends: until the code has arrived it renders nothing, and it renders the component
 * as soon as the code is there, where a Suspense boundary would hold the component back until
 * 300 ms after its empty fallback was shown. Once loaded, every later showing renders at once. A
 * load that fails is reported on the console and tried again the next time the component is shown.
 */
export function lazyComponent<Props extends object>(load: () => Promise<ComponentType<Props>>): ComponentType<Props> {
  let loaded: ComponentType<Props> | undefined;
  let loading: Promise<ComponentType<Props>> | undefined;

  function LazyComponent(props: Props) {
    const [, setArrived] = useState(false);
    useEffect(() => {
      if (loaded) return;
      let shown = true;
      loading ??= load();
      loading.then(
        (component) => {
          loaded = component;
          if (shown) setArrived(true);
        },
        (error: unknown) => {
          loading = undefined;
          console.error(error);
        },
      );
      return () => {
        shown = false;
      };
    }, []);
    return loaded ? createElement(loaded, props) : null;
  }
  return LazyComponent;
}
