return { start = "开始", quit = "退出" }
